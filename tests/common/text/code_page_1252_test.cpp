// Windows-1252 to UTF-8 and back (the .reg file boundary, Ludex's messages)
// and the system's upper casing of it.
#include "common/text/code_page_1252.h"

#include <gtest/gtest.h>

namespace kelvra::text {
namespace {

// Pairs a Windows-1252 byte string with the UTF-8 text it must become, so each case is checked in
// both directions.
struct AnsiCase {
    std::string ansi;
    std::string utf8;
};

TEST(CodePage1252, ConvertsBothWays) {
    // The cases cover plain ASCII, letters above 0x7F, the 0x80 to 0x9F range with the euro sign
    // and Ÿ, unassigned bytes, and an embedded NUL that survives because both strings are built
    // with an explicit length of 3.
    const AnsiCase cases[] = {
        {"plain", "plain"},
        {"Gr\xFC\xDF" "e", "Grüße"},
        {"\x80 \x9F \xA0\xFF", "€ Ÿ \u00A0ÿ"},
        {"\x81\x8D", "\u0081\u008D"},  // unassigned bytes stand for the C1 controls
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(windows1252ToUtf8(c.ansi), c.utf8);
        EXPECT_EQ(utf8ToWindows1252(c.utf8), c.ansi);
    }
    // Every byte 0 to 255, unassigned ones included, must come back unchanged after a trip to
    // UTF-8, so no byte is lost.
    for (int b = 0; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToWindows1252(windows1252ToUtf8(one)), one) << b;
    }
}

TEST(CodePage1252, RefusesWhatItCannotWrite) {
    // The inputs are characters outside the page, a lone lead byte, a bad continuation byte, an
    // overlong form, a surrogate and a value above U+10FFFF; each result must test false.
    for (const char* text : {"日本", "\xC3", "\xC3\x28", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_FALSE(utf8ToWindows1252(text)) << text;
}

// Holds input bytes, the bytes upper casing must give, and the UTF-8 form of the input.
struct ByteCase {
    const char* input;
    const char* upper;
    const char* utf8;
};

class CodePage1252Bytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(CodePage1252Bytes, UpperCasesAndConverts) {
    // Upper casing stays within the page: 0xFC becomes 0xDC and 0xFF becomes 0x9F (ÿ to Ÿ), while
    // ß, ÷, quotes, unassigned bytes, NBSP and µ are expected unchanged.
    EXPECT_EQ(toUpperWindows1252(GetParam().input), GetParam().upper);
    EXPECT_EQ(windows1252ToUtf8(GetParam().input), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, CodePage1252Bytes,
                         ::testing::Values(ByteCase{"german 1!", "GERMAN 1!", "german 1!"},
                                           ByteCase{"\xFC\xF6\xE4", "\xDC\xD6\xC4", "üöä"},
                                           ByteCase{"\xDF\xF7", "\xDF\xF7", "ß÷"},
                                           ByteCase{"\xFF\x9A\x9C\x9E", "\x9F\x8A\x8C\x8E", "ÿšœž"},
                                           ByteCase{"\x80\x84\x93\x94", "\x80\x84\x93\x94", "€„“”"},
                                           ByteCase{"\x81\x8D", "\x81\x8D", "\u0081\u008D"},
                                           ByteCase{"\xA0\xB5", "\xA0\xB5", "\u00A0µ"}));

}  // namespace
}  // namespace kelvra::text
