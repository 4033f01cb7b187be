// Four-character chunk identifiers as used by the subtitle files' chunk layer
// and by everything that names a language ("ENGL", "DEUT", ...).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kelvra::sunvel::subtitles {

using FourCC = std::array<char, 4>;

// The first four characters of text; shorter text is padded with spaces so an
// identifier is never left partly undefined.
constexpr FourCC makeFourCC(std::string_view text) {
    FourCC code{' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < 4 && i < text.size(); ++i) code[i] = text[i];
    return code;
}

inline std::string toString(const FourCC& code) { return std::string(code.data(), 4); }

inline constexpr FourCC kFormId = makeFourCC("FORM");
inline constexpr FourCC kLangFormType = makeFourCC("LANG");
inline constexpr FourCC kDefaultLanguage = makeFourCC("ENGL");

}  // namespace kelvra::sunvel::subtitles
