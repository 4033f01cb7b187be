// UTF-8 encoding and strict decoding of single characters: the code behind utf8.h.
#include "common/text/utf8.h"

#include <cstdint>
#include <cstdio>

namespace kelvra::text {

// Writes 1 to 4 bytes by range; for example, U+00E9 becomes 0xC3 0xA9 (0xC0 | 0x03, then 0x80 |
// 0x29).
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The caller must have at < utf8.size(). On failure, at has already moved past the lead byte only.
std::optional<char32_t> decodeUtf8(std::string_view utf8, std::size_t& at) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(utf8[i]); };
    const std::size_t start = at;
    std::uint8_t lead = byte(at++);
    if (lead < 0x80) return lead;
    // Leads 0xC0 and 0xC1 (always overlong) and 0xF5 and up (beyond U+10FFFF) are rejected here; a
    // stray continuation byte also gets -1.
    int extra = lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2 : lead >= 0xF0 && lead < 0xF5 ? 3 : -1;
    if (extra < 0 || utf8.size() - at < static_cast<std::size_t>(extra)) return std::nullopt;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 continuation bytes.
    char32_t c = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        std::uint8_t next = byte(start + 1 + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (such as E0 80 80 for U+0000), values above U+10FFFF, and UTF-16
    // surrogates.
    if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    at = start + 1 + static_cast<std::size_t>(extra);
    return c;
}

std::string describeCharacter(char32_t character) {
    char code[16];
    // At least four hex digits, so U+00E5 is padded and U+1F600 takes five.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    std::string out = code;
    // C0 controls, DEL and the C1 range 0x80 to 0x9F get only the code, with no glyph.
    if (character >= 0x20 && (character < 0x7F || character >= 0xA0)) {
        out += " '";
        appendUtf8(out, character);
        out += "'";
    }
    return out;
}

}  // namespace kelvra::text
