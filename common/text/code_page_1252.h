// Windows code page 1252, the 8-bit ANSI text of the programs' own strings
// and of REGEDIT4 files: conversion to and from UTF-8 and the system's upper
// casing. Used by the registry store's .reg reader and writer and by Ludex.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra::text {

// Every byte has a meaning: the five unassigned ones stand for the C1
// controls of the same number, as the system maps them.
char32_t windows1252ToUnicode(std::uint8_t byte);
std::optional<std::uint8_t> unicodeToWindows1252(char32_t character);

// Never fails.
std::string windows1252ToUtf8(std::string_view text);
// Nothing when the text is not valid UTF-8 or holds a character that
// code page 1252 cannot write.
std::optional<std::string> utf8ToWindows1252(std::string_view utf8);

// Upper case as the system does it for code page 1252: a-z and the accented
// letters; ß, ÷ and letters without an upper form stay as they are.
std::string toUpperWindows1252(std::string_view text);

}  // namespace kelvra::text
