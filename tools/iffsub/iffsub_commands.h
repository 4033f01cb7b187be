// iffsub's commands: list the languages of a subtitle file, dump one as
// text (reporting records the editor would refuse), export one to SubRip and
// import SubRip into a new or existing file, through the subtitle library's
// SubRip conversion.
// main() and the tests call runIffsub with the arguments after the program
// name.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/cli/tool_messages.h"

namespace kelvra::tools::iffsub {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = cli::kFailed;
inline constexpr int kExitUsage = cli::kBadUsage;

int runIffsub(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kelvra::tools::iffsub
