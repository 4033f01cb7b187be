// Code page 437, the OEM character set subtitle text is stored in: the code behind
// code_page_437.h.
#include "common/text/code_page_437.h"

#include <array>

#include "common/text/utf8.h"

namespace kelvra::text {

namespace {

// Bytes 0x01 to 0x1F and 0x7F show as these symbols on the DOS screen.
constexpr std::array<char16_t, 32> kLow = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// The glyphs for bytes 0x80 to 0xFF, looked up by the byte minus 0x80.
constexpr std::array<char16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// One typographic character and the plain text written in its place.
struct StandIn {
    char32_t character;
    // May be empty: the character is then dropped from the output rather than marked as
    // unconvertible.
    std::string_view plain;
};

// Typographic characters that text typed on today's systems is full of, with
// the plain text a reader of the DOS character set expects in their place.
constexpr StandIn kStandIns[] = {
    {0x2018, "'"}, {0x2019, "'"}, {0x201A, "'"}, {0x201B, "'"}, {0x2032, "'"}, {0x02BC, "'"}, {0x00B4, "'"},
    {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""}, {0x201F, "\""}, {0x2033, "\""},
    {0x2010, "-"}, {0x2011, "-"}, {0x2012, "-"}, {0x2013, "-"}, {0x2014, "-"}, {0x2015, "-"}, {0x2212, "-"},
    {0x2026, "..."},
    {0x2000, " "}, {0x2001, " "}, {0x2002, " "}, {0x2003, " "}, {0x2004, " "}, {0x2005, " "}, {0x2006, " "},
    {0x2007, " "}, {0x2008, " "}, {0x2009, " "}, {0x200A, " "}, {0x202F, " "}, {0x205F, " "}, {0x3000, " "},
    {0x200B, ""}, {0x200C, ""}, {0x200D, ""}, {0x2060, ""}, {0xFEFF, ""}, {0x00AD, ""},
    {0x00A9, "(c)"}, {0x00AE, "(R)"}, {0x2122, "TM"},
};

}  // namespace

// Bytes below 0x20 go through kLow, 0x7F shows as U+2302, the rest of 0x20 to 0x7E is ASCII
// unchanged, and bytes from 0x80 up go through kHigh.
char32_t cp437ToUnicode(std::uint8_t byte) {
    if (byte < 0x20) return kLow[byte];
    if (byte == 0x7F) return 0x2302;
    if (byte < 0x80) return byte;
    return kHigh[byte - 0x80];
}

// Printable ASCII maps to itself at once; anything else is found by a linear search over bytes 1
// to 255, so the lowest matching byte wins and byte 0 is never returned.
std::optional<std::uint8_t> unicodeToCp437(char32_t character) {
    if (character >= 0x20 && character < 0x7F) return static_cast<std::uint8_t>(character);
    for (int byte = 1; byte < 256; ++byte)
        if (cp437ToUnicode(static_cast<std::uint8_t>(byte)) == character) return static_cast<std::uint8_t>(byte);
    return std::nullopt;
}

std::optional<std::string_view> cp437StandIn(char32_t character) {
    for (const StandIn& entry : kStandIns)
        if (entry.character == character) return entry.plain;
    return std::nullopt;
}

// Every byte yields exactly one character, so this never fails; a text of n bytes yields n
// characters.
std::string cp437ToUtf8(std::string_view text) {
    std::string out;
    for (char c : text) appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(c)));
    return out;
}

Cp437Conversion utf8ToCp437(std::string_view utf8) {
    Cp437Conversion result;
    std::size_t at = 0;
    // Counts decoded characters, with each invalid byte counted as one, so positions match how
    // decodeUtf8 steps through the text.
    std::size_t index = 0;
    while (at < utf8.size()) {
        auto c = decodeUtf8(utf8, at);
        if (!c) {
            result.invalidUtf8 = true;
            // Invalid bytes only set the flag; they are not listed among the unrepresentable
            // characters.
            result.text += '?';
        } else if (auto byte = unicodeToCp437(*c); byte && *byte != 0) {
            result.text += static_cast<char>(*byte);
        } else if (auto plain = cp437StandIn(*c)) {
            result.text += *plain;
        } else {
            result.unrepresentable.push_back({index, *c});
            result.text += '?';
        }
        ++index;
    }
    return result;
}

}  // namespace kelvra::text
