// iffsub's commands: list the languages of a subtitle file, dump one as
// text, export one to SubRip and import SubRip into a new or existing file.
// main() and the tests call runIffsub with the arguments after the program
// name.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kelvra::iffsub {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// A record with no later frame to end it is shown this long in SubRip.
inline constexpr double kLastCueSeconds = 5.0;

int runIffsub(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kelvra::iffsub
