// The output settings that `raw` and `decode` share: --mode, --quick,
// --saturation and --masks, read into a session's settings the same way so
// the two subcommands draw identical pixels for identical options.
#pragma once

#include "common/base/result.h"
#include "common/cli/arguments.h"
#include "tools/qeltool/decoder_session.h"

namespace kelvra::tools::qeltool {

inline constexpr const char* kQuickSwitch = "--quick";

// Reads --mode (required unless `defaultMode` is nonzero), --saturation
// (default 255) and --masks (default by mode) into `settings`.
kelvra::Status readOutputOptions(const kelvra::cli::Arguments& args, std::uint32_t defaultMode,
                                 SessionSettings& settings);

}  // namespace kelvra::tools::qeltool
