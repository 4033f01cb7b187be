// UTF-8 encoding and strict decoding of single characters, and the
// "U+00E5 'å'" form reports use to name a character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra::text {

void appendUtf8(std::string& out, char32_t character);

// The character at `at`, advancing past it; nothing for a malformed, overlong
// or surrogate sequence, which then consumes just its first byte.
std::optional<char32_t> decodeUtf8(std::string_view utf8, std::size_t& at);

// "U+00E5 'å'"; control characters without the quoted glyph.
std::string describeCharacter(char32_t character);

}  // namespace kelvra::text
