// The Windows ANSI character set (code page 1252) Ludex's texts are written
// in: the system's upper-casing of it, and its conversion to UTF-8 for Qt.
#pragma once

#include <string>
#include <string_view>

namespace kelvra::ludex {

// Upper case as the system does it for code page 1252: a-z and the accented
// letters; ß and ÿ's neighbours without an upper form stay as they are.
std::string toUpperAnsi(std::string_view text);

// Each byte as its code page 1252 character; the five unassigned bytes
// become the control characters of the same number, as the system maps them.
std::string windows1252ToUtf8(std::string_view text);

}  // namespace kelvra::ludex
