// Splitting a Windows command line into arguments exactly as Windows'
// CommandLineToArgvW does, so a program started from a script sees the
// arguments it would have seen on Windows. Used by the process runner and
// by Ventrix's own start-up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvra::process {

// The whole line: the first argument (the program) ends at the first space
// or tab, or, when it starts with a quote, at the next quote, with no
// backslash rules; the rest follows splitArguments. A line that starts with
// whitespace has an empty first argument.
std::vector<std::string> splitCommandLine(std::string_view line);

// Arguments after the program name: separated by spaces and tabs; quotes
// group and are removed; 2n backslashes before a quote give n backslashes
// and the quote acts, 2n+1 give n backslashes and a literal quote;
// backslashes elsewhere are literal; inside quotes, each third quote of a
// run of quotes is a literal quote ("a""b" gives a"b).
std::vector<std::string> splitArguments(std::string_view text);

}  // namespace kelvra::process
