// Hexadecimal digits and numbers as the suite's text formats write them
// (.reg files, Wine's registry files, kelreg's value arguments).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvra::text {

// 0 to 15 for 0-9, a-f and A-F; -1 for any other character.
int hexDigit(char c);

// The whole of `text` as 1 to `maxDigits` hex digits (at most 8, so the
// value fits); nothing for an empty, longer or non-hex text.
std::optional<std::uint32_t> parseHexNumber(std::string_view text, std::size_t maxDigits = 8);

}  // namespace kelvra::text
