// Starting a command line the way the suite starts every program: Windows
// programs under Wine in the suite's prefix with the registry bridge around
// the run, everything else directly. One run at a time per prefix (a lock
// file), as the registry files can only be read and written between runs.
// Used by Ventrix's exec, play and remove.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "common/base/result.h"
#include "common/process/child_process.h"
#include "common/process/program_resolve.h"

namespace kelvra::wine {

// Errors start with process::kWineMissing when Wine is needed but missing,
// with kBridgeFailed when the registry could not be carried over.
Result<process::ExitStatus> runProgram(std::string_view commandLine, const process::ResolveContext& context,
                                       const std::function<void()>& whileWaiting);

}  // namespace kelvra::wine
