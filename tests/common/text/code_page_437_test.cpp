// Code page 437 (subtitle text) to UTF-8 and back, with the stand-ins for
// typographic characters and the notes on what cannot be written.
#include "common/text/code_page_437.h"

#include <gtest/gtest.h>

#include "common/text/utf8.h"

namespace kelvra::text {
namespace {

// The loop starts at 1 because a NUL is written back as '?', as the last check of
// NotesWhatItCannotWrite shows.
TEST(CodePage437, EveryByteButZeroRoundTrips) {
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        Cp437Conversion back = utf8ToCp437(cp437ToUtf8(one));
        EXPECT_EQ(back.text, one) << b;
        // A byte that survives the trip must also leave nothing in the unrepresentable list.
        EXPECT_TRUE(back.unrepresentable.empty()) << b;
    }
    // Unlike Windows-1252, here 0x81, 0xE1, 0xAE and 0xAF decode to ü, ß, « and ».
    EXPECT_EQ(cp437ToUtf8("Gr\x81\xE1" "e \xAE\xAF"), "Grüße «»");
}

// Holds UTF-8 input and the code page 437 bytes it must turn into.
struct StandInCase {
    const char* utf8;
    const char* cp437;
};

class CodePage437StandIns : public ::testing::TestWithParam<StandInCase> {};

TEST_P(CodePage437StandIns, BecomePlainText) {
    Cp437Conversion converted = utf8ToCp437(GetParam().utf8);
    EXPECT_EQ(converted.text, GetParam().cp437);
    EXPECT_TRUE(converted.unrepresentable.empty());
    EXPECT_FALSE(converted.invalidUtf8);
}

// Curly and low quotes become ASCII quotes, dashes and the minus sign become '-', the ellipsis
// becomes three dots, thin spaces become a blank, and zero-width characters vanish; é and NBSP
// exist in the page as 0x82 and 0xFF, so they pass unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, CodePage437StandIns,
                         ::testing::Values(StandInCase{"\u2018quoted\u2019 \u201Cdouble\u201D \u201Elow\u201C", "'quoted' \"double\" \"low\""},
                                           StandInCase{"a\u2013b\u2014c\u2212d", "a-b-c-d"},
                                           StandInCase{"Wait\u2026", "Wait..."},
                                           StandInCase{"thin\u2009space\u202Fnarrow", "thin space narrow"},
                                           StandInCase{"zero\u200Bwidth\uFEFF", "zerowidth"},
                                           StandInCase{"caf\u00E9 \u00A0", "caf\x82 \xFF"},  // in the page: no stand-in
                                           StandInCase{"\u00A9 Kelvra\u2122", "(c) KelvraTM"}));

TEST(CodePage437, NotesWhatItCannotWrite) {
    // Input offsets: 'a' at 0, the 3-byte euro sign at 1 to 3, 'b' at 4, a lone 0xC3 at 5, '(' at
    // 6, then a CJK character.
    Cp437Conversion converted = utf8ToCp437("a\u20ACb\xC3(\u65E5");
    // Each piece that cannot be written or decoded becomes one '?', and the lone 0xC3 takes only
    // itself, so the '(' after it still comes through.
    EXPECT_EQ(converted.text, "a?b?(?");
    // Three '?' but only two entries, so one replacement is not listed; invalidUtf8 reports the
    // malformed byte.
    ASSERT_EQ(converted.unrepresentable.size(), 2u);
    EXPECT_EQ(converted.unrepresentable[0].position, 1u);
    EXPECT_EQ(converted.unrepresentable[0].character, U'\u20AC');
    EXPECT_EQ(converted.unrepresentable[1].position, 5u);
    EXPECT_TRUE(converted.invalidUtf8);
    // The input string is built with length 3 so the NUL stays in it, and the NUL comes out as
    // '?'.
    EXPECT_EQ(utf8ToCp437(std::string("x\0y", 3)).text, "x?y");
}

TEST(Utf8, DecodesStrictlyAndDescribes) {
    std::string encoded;
    // Encodes one character of each UTF-8 length, 1 to 4 bytes, into a single buffer.
    for (char32_t c : {U'A', U'\u00E5', U'\u20AC', U'\U0001F600'}) appendUtf8(encoded, c);
    std::size_t at = 0;
    // Each call returns one character and moves at past its bytes, so repeated calls walk the
    // buffer to its end.
    EXPECT_EQ(decodeUtf8(encoded, at), U'A');
    EXPECT_EQ(decodeUtf8(encoded, at), U'\u00E5');
    EXPECT_EQ(decodeUtf8(encoded, at), U'\u20AC');
    EXPECT_EQ(decodeUtf8(encoded, at), U'\U0001F600');
    EXPECT_EQ(at, encoded.size());
    // In order: an overlong slash, an overlong three-byte form, a surrogate, a value above
    // U+10FFFF, a truncated sequence and a lone continuation byte.
    for (std::string bad : {"\xC0\xAF", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80"}) {
        at = 0;
        EXPECT_FALSE(decodeUtf8(bad, at)) << bad;
        EXPECT_EQ(at, 1u) << bad;  // one byte consumed, so callers move on
    }
    // A printable character gets its code point and itself in quotes; a control character such as
    // tab gets the code point alone.
    EXPECT_EQ(describeCharacter(U'\u00E5'), "U+00E5 '\u00E5'");
    EXPECT_EQ(describeCharacter(U'\t'), "U+0009");
}

}  // namespace
}  // namespace kelvra::text
