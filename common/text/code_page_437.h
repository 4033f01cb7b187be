// Code page 437, the OEM character set subtitle text is stored in: its bytes
// as Unicode characters, and conversion to and from UTF-8 with plain
// stand-ins for the typographic characters it lacks. Used by the subtitle
// code (SubRip import and export, the editor's boundary) and fontgen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::text {

// The Unicode character a code-page-437 byte shows as.
char32_t cp437ToUnicode(std::uint8_t byte);
// The byte for a Unicode character, or nothing when code page 437 lacks it.
std::optional<std::uint8_t> unicodeToCp437(char32_t character);
// The plain code-page-437 text that stands in for a typographic character
// the code page lacks: curly quotes, dashes, the ellipsis, special spaces
// (zero-width ones stand for nothing). Nothing for any other character.
std::optional<std::string_view> cp437StandIn(char32_t character);

std::string cp437ToUtf8(std::string_view text);

struct Unrepresentable {
    std::size_t position = 0;  // index of the character among the UTF-8 text's characters
    char32_t character = 0;
};

struct Cp437Conversion {
    std::string text;  // '?' stands for each character that could not be converted
    std::vector<Unrepresentable> unrepresentable;
    bool invalidUtf8 = false;
};

// Characters the code page has become their byte, typographic ones their
// stand-in, anything else (and U+0000) '?' with a note.
Cp437Conversion utf8ToCp437(std::string_view utf8);

}  // namespace kelvra::text
