// The DOSBox command line that runs a shortcut's program: each drive the
// shortcut names is mounted at its host folder, the start-up folder made
// current, and the program run with its parameters. The arguments go to
// DOSBox directly (no shell), so only DOSBox's own parsing has to be guarded.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"
#include "common/dosdrive/drive_map.h"
#include "ludex/pif_file.h"

namespace kelvra::ludex {

// extraArgument is what the shortcut was started with; a blank one adds nothing.
Result<std::vector<std::string>> buildDosboxArgv(const std::filesystem::path& dosbox, const PifInfo& pif,
                                                 std::string_view extraArgument,
                                                 const dosdrive::DriveMap& drives);

}  // namespace kelvra::ludex
