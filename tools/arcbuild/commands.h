// The arcbuild command line: build, list, extract and verify. main() and the
// tests call runArcbuild with the arguments after the program name.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kelvra::tools::arcbuild {

// Returns the process exit status: 0 success, 1 failure, 2 bad usage.
int runArcbuild(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kUsage;

}  // namespace kelvra::tools::arcbuild
