// How the tools report to the user: "tool: message" on the error stream and
// the exit status that goes with it (1 for a failure, 2 for bad usage).
#pragma once

#include <iosfwd>
#include <string_view>

namespace kelvra::cli {

inline constexpr int kFailed = 1;
inline constexpr int kBadUsage = 2;

// Prints "who: message" to `err` and returns `status`; `who` is the tool,
// with its subcommand where it has them ("qeltool decode").
int fail(std::ostream& err, std::string_view who, std::string_view message, int status = kFailed);
// The same on standard error.
int fail(std::string_view who, std::string_view message, int status = kFailed);

// Prints "who: message", then `usage`, and returns kBadUsage.
int usageError(std::ostream& err, std::string_view who, std::string_view message, std::string_view usage);
int usageError(std::string_view who, std::string_view message, std::string_view usage);

}  // namespace kelvra::cli
