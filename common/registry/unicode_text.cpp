// UTF-8 and UTF-16LE, the two encodings of Unicode text the registry meets: the code behind
// unicode_text.h.
#include "common/registry/unicode_text.h"

namespace kelvra::registry {

// Each unit is read low byte first. A low surrogate on its own, or a high surrogate not followed
// by a low one, gives nothing.
std::optional<std::string> utf16leToUtf8(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(bytes.size() / 2);
    auto unit = [&](std::size_t i) { return static_cast<char32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unit(i);
        if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= units) return std::nullopt;
            char32_t low = unit(++i);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // For example, D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, c);
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> utf8ToUtf16le(std::string_view utf8) {
    std::vector<std::uint8_t> out;
    out.reserve(utf8.size() * 2);
    auto put = [&](char32_t unit) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    };
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        auto c = decodeUtf8(utf8, pos);
        if (!c) return std::nullopt;
        if (*c >= 0x10000) {
            // The reverse of the pairing in utf16leToUtf8: 0x1F600 gives 0xD800 + 0x3D = D83D and
            // 0xDC00 + 0x200 = DE00.
            put(0xD800 + ((*c - 0x10000) >> 10));
            put(0xDC00 + ((*c - 0x10000) & 0x3FF));
        } else {
            put(*c);
        }
    }
    return out;
}

}  // namespace kelvra::registry
