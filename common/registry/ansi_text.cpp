/*
 * Converts text between Windows-1252 bytes and UTF-8 one character at a time. Bytes below 0x80 and
 * from 0xA0 up are the code point of the same number; bytes 0x80..0x9F go through kHighControls.
 * Encoding back uses the same two cases in reverse.
 */
#include "common/registry/ansi_text.h"

#include "common/registry/unicode_text.h"

#include <array>
#include <cstdint>

namespace kelvra::registry {

namespace {

// Code points of bytes 0x80..0x9F; the rest of Windows-1252 equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<char> ansiByteFor(char32_t c) {
    // A table entry maps back to 0x80 plus its index, found by a linear search of the 32 entries.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
    return std::nullopt;
}

}  // namespace

std::string ansiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (char ch : ansi) {
        auto b = static_cast<std::uint8_t>(ch);
        // b - 0x80 indexes the table from 0 for byte 0x80 to 31 for byte 0x9F.
        appendUtf8(out, b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : static_cast<char32_t>(b));
    }
    return out;
}

std::optional<std::string> utf8ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        auto c = decodeUtf8(utf8, pos);
        // One bad sequence or unwritable character fails the whole string; nothing is replaced or
        // skipped.
        if (!c) return std::nullopt;
        auto b = ansiByteFor(*c);
        if (!b) return std::nullopt;
        out += *b;
    }
    return out;
}

}  // namespace kelvra::registry
