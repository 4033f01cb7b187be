// SubRip import and export of records: formatting tags, typographic
// characters, notes on the right line, the records' frames and blanks.
#include <gtest/gtest.h>

#include "sunvel/subtitles/subrip_convert.h"

namespace kelvra::sunvel::subtitles {
namespace {

// A SubRip text line and what should remain after its formatting tags are removed.
struct TagCase {
    const char* line;
    const char* plain;
};

class SubRipTags : public ::testing::TestWithParam<TagCase> {};

TEST_P(SubRipTags, FormattingTagsAreDropped) { EXPECT_EQ(dropFormattingTags(GetParam().line), GetParam().plain); }

// i, b, u and font tags are removed in any case and with attributes, and an opening tag with no
// closing tag still goes. Stray angle brackets, "<3", an unknown name such as fontx and a "<i"
// with no closing bracket are kept as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubRipTags,
    ::testing::Values(TagCase{"<i>Hello</i> there", "Hello there"}, TagCase{"<B>bold</B> <u>under</U>", "bold under"},
                      TagCase{"<font color=\"#ffff00\">Yellow</font>", "Yellow"},
                      TagCase{"<FONT face=\"Arial\" size=\"3\"><i>x</i></FONT>", "x"},
                      TagCase{"a < b > c", "a < b > c"}, TagCase{"<3 you", "<3 you"},
                      TagCase{"<fontx>kept</fontx>", "<fontx>kept</fontx>"}, TagCase{"<i>open", "open"},
                      TagCase{"<i", "<i"}, TagCase{"", ""}));

TEST(SubRipImport, TypographicCharactersBecomePlainAndNotesNameTheirLine) {
    const std::string srt =
        "1\n"
        "00:00:01,000 --> 00:00:02,000\n"
        "<i>\u201CWait\u2026\u201D</i>\n"      // line 3
        "\u2014 it\u2019s \u20AC5\n"           // line 4: the euro sign has no stand-in
        "\n"
        "2\n"
        "00:00:03,000 --> 00:00:04,000\n"
        "<b>\n"                                // line 8: nothing but a tag
        "caf\u00E9 \u65E5\n";                 // line 9
    // At 10 frames a second, 1 s is frame 10 and 2 s is frame 20.
    auto imported = importSubRip(srt, 10);
    ASSERT_TRUE(imported) << imported.error().message;
    ASSERT_EQ(imported->records.size(), 4u);
    EXPECT_EQ(imported->records[0], (SubtitleRecord{10, "\"Wait...\" - it's ?5"}));
    // Nothing starts where a cue ends, so a blank record marks each cue's end frame.
    EXPECT_EQ(imported->records[1], (SubtitleRecord{20, ""}));
    EXPECT_EQ(imported->records[2], (SubtitleRecord{30, "caf\x82 ?"}));
    EXPECT_EQ(imported->records[3], (SubtitleRecord{40, ""}));
    ASSERT_EQ(imported->notes.size(), 2u);
    EXPECT_EQ(imported->notes[0].line, 4);
    EXPECT_EQ(imported->notes[0].text, "cannot represent U+20AC '\u20AC' in code page 437; written as '?'");
    EXPECT_EQ(imported->notes[1].line, 9);
}

TEST(SubRipImport, CuesComeInStartOrderWithBlanksInTheGaps) {
    const std::string srt =
        "1\n00:00:05,000 --> 00:00:06,000\nlater\n\n"
        "2\n00:00:01,000 --> 00:00:03,000\nfirst\n\n"
        "3\n00:00:03,000 --> 00:00:05,000\nsecond\n";
    // At 2 frames a second the cues sort to 1 s, 3 s and 5 s, which are frames 2, 6 and 10. Each
    // cue ends where the next starts, so only the last gets a blank, at 6 s = frame 12.
    auto imported = importSubRip(srt, 2);
    ASSERT_TRUE(imported);
    std::vector<SubtitleRecord> expected = {{2, "first"}, {6, "second"}, {10, "later"}, {12, ""}};
    EXPECT_EQ(imported->records, expected);
    EXPECT_TRUE(imported->notes.empty());
}

TEST(SubRipImport, TooLongTextNamesItsLine) {
    const std::string srt = "\n1\n00:00:00,000 --> 00:00:01,000\n<i>" + std::string(200, 'x') + "</i>\n" +
                            std::string(60, 'y') + "\n";
    auto imported = importSubRip(srt, 25);
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().message, "line 4: text of 261 characters is longer than 254");
    // Tags do not count: 254 characters fit.
    auto fits = importSubRip("1\n00:00:00,000 --> 00:00:01,000\n<i>" + std::string(254, 'x') + "</i>\n", 25);
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->records[0].text.size(), 254u);
}

TEST(SubRipImport, FramesStopBelowTheEndMarker) {
    // At 1000 frames a second, 596:31:23,647 is frame 2^31 - 1 exactly.
    auto far = importSubRip("1\n00:00:00,000 --> 999:00:00,000\nx\n", 1000);
    ASSERT_FALSE(far);
    EXPECT_EQ(far.error().message, "line 2: the cue ends after frame 2147483647, the last a subtitle can be shown at");
    // A cue that both starts and ends at the last allowed frame still imports; at 1000 frames a
    // second, frames equal milliseconds.
    auto near = importSubRip("1\n596:31:23,647 --> 596:31:23,647\nx\n", 1000);
    ASSERT_TRUE(near) << near.error().message;
    EXPECT_EQ(near->records.back().frame, 2147483647u);
}

TEST(SubRipExport, CuesRunToTheNextLaterFrame) {
    std::vector<SubtitleRecord> records = {{15, "\x93" "one"}, {30, "Two"}, {30, "Hidden"}, {45, " "}, {60, "Last"}};
    // At 15 frames a second, frame 15 is 1 s, and each shown record runs until the next record
    // with a later frame.
    SubRipExport exported = exportSubRip(records, 15);
    // Byte 0x93 comes out as U+00F4. "Hidden" shares frame 30 with "Two" and is dropped. The blank
    // at 45 ends "Two" without a cue of its own. "Last", with no later record, runs here from 4 s
    // to 9 s.
    EXPECT_EQ(exported.text,
              "1\n00:00:01,000 --> 00:00:02,000\n\u00F4one\n\n"
              "2\n00:00:02,000 --> 00:00:03,000\nTwo\n\n"
              "3\n00:00:04,000 --> 00:00:09,000\nLast\n\n");
    ASSERT_EQ(exported.notes.size(), 1u);
    // Export notes have no SubRip source line, so line is 0.
    EXPECT_EQ(exported.notes[0].line, 0);
    EXPECT_EQ(exported.notes[0].text,
              "record 3 at frame 30 is never shown (the record before it has the same frame); left out");
}

}  // namespace
}  // namespace kelvra::sunvel::subtitles
