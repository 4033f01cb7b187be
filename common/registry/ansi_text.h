// Conversion between the store's UTF-8 text and the 8-bit ANSI text
// (Windows-1252) of REGEDIT4 files and the programs' own strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvra::registry {

// Every byte has a meaning (the five unassigned ones stand for the C1
// controls of the same number), so this never fails.
std::string ansiToUtf8(std::string_view ansi);

// Nothing when the text is not valid UTF-8 or holds a character that
// Windows-1252 cannot write.
std::optional<std::string> utf8ToAnsi(std::string_view utf8);

}  // namespace kelvra::registry
