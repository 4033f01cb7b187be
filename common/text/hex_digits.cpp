// Hex digits and numbers (see hex_digits.h).
#include "common/text/hex_digits.h"

#include <algorithm>

namespace kelvra::text {

// Accepts both cases; 'F' and 'f' both give 15.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::uint32_t> parseHexNumber(std::string_view text, std::size_t maxDigits) {
    // The cap of 8 digits keeps the value within 32 bits; a maxDigits of 0 rejects every text.
    // There is no sign or "0x" prefix.
    if (text.empty() || text.size() > std::min<std::size_t>(maxDigits, 8)) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        const int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        // For example, "1F" gives 1 * 16 + 15 = 31.
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return value;
}

}  // namespace kelvra::text
