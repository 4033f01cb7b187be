// Windows code page 1252: the code behind code_page_1252.h.
#include "common/text/code_page_1252.h"

#include <array>

#include "common/text/utf8.h"

namespace kelvra::text {

namespace {

// Code points of bytes 0x80 to 0x9F; the rest of the page equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// ASCII letters and bytes 0xE0–0xFE except 0xF7 move down by 0x20; for example, 0x61 becomes 0x41
// and 0xE9 becomes 0xC9. The four cases below pair bytes whose distance is not 0x20.
std::uint8_t upperByte(std::uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<std::uint8_t>(c - 0x20);
    switch (c) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    default: return c;
    }
}

}  // namespace

char32_t windows1252ToUnicode(std::uint8_t byte) {
    // Only bytes 0x80–0x9F go through the table, at index byte − 0x80; for example, 0x85 reads
    // kHighControls[5].
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : static_cast<char32_t>(byte);
}

std::optional<std::uint8_t> unicodeToWindows1252(char32_t c) {
    // Code points that are their own byte return directly. Others are found by a linear search of
    // the table, whose index plus 0x80 is the byte.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    return std::nullopt;
}

std::string windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) appendUtf8(out, windows1252ToUnicode(static_cast<std::uint8_t>(c)));
    return out;
}

// A single character that is not valid UTF-8, or has no byte in this page, makes the whole
// conversion fail, so no partial text comes back.
std::optional<std::string> utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        auto c = decodeUtf8(utf8, at);
        if (!c) return std::nullopt;
        auto byte = unicodeToWindows1252(*c);
        if (!byte) return std::nullopt;
        out += static_cast<char>(*byte);
    }
    return out;
}

// Works byte by byte on text already in this code page, so the result keeps the input's length.
std::string toUpperWindows1252(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(upperByte(static_cast<std::uint8_t>(c)));
    return upper;
}

}  // namespace kelvra::text
