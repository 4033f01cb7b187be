// Conversion between the subtitle files' OEM text (code page 437) and UTF-8,
// for iffsub and the editor's boundary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::subtitles {

// The Unicode character a code-page-437 byte shows as.
char32_t cp437ToUnicode(std::uint8_t byte);
// The byte for a Unicode character, or nothing when code page 437 lacks it.
std::optional<std::uint8_t> unicodeToCp437(char32_t character);

std::string cp437ToUtf8(std::string_view text);

struct Unrepresentable {
    std::size_t position = 0;  // index of the character in the UTF-8 text's characters
    char32_t character = 0;
};

struct Cp437Conversion {
    std::string text;  // '?' stands for each character that could not be converted
    std::vector<Unrepresentable> unrepresentable;
    bool invalidUtf8 = false;
};

Cp437Conversion utf8ToCp437(std::string_view utf8);

// "U+00E5 'å'" style description of a character for reports.
std::string describeCharacter(char32_t character);

}  // namespace kelvra::subtitles
