// Reading and writing SubRip text.
#include <gtest/gtest.h>

#include "sunvel/subtitles/subrip.h"

namespace kelvra::sunvel::subtitles {
namespace {

// A time as text and its value in milliseconds; -1 marks text the parser refuses.
struct TimeCase {
    const char* text;
    std::int64_t ms;
};

class SubRipTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(SubRipTime, Parses) { EXPECT_EQ(parseSubRipTime(GetParam().text), GetParam().ms); }

// 01:02:03,456 is 3600000 + 120000 + 3456 = 3723456. A dot may replace the comma, a one-digit
// fraction counts as tenths, surrounding spaces are skipped and hours may exceed 99. Minutes or
// seconds of 60 or more, a missing or four-digit fraction, non-digits and empty text are refused.
INSTANTIATE_TEST_SUITE_P(Cases, SubRipTime,
                         ::testing::Values(TimeCase{"00:00:00,000", 0}, TimeCase{"01:02:03,456", 3723456},
                                           TimeCase{"00:00:01.5", 1500}, TimeCase{" 00:00:02,010 ", 2010},
                                           TimeCase{"100:00:00,000", 360000000}, TimeCase{"00:60:00,000", -1},
                                           TimeCase{"00:00:61,000", -1}, TimeCase{"00:00:01", -1},
                                           TimeCase{"00:00:01,1234", -1}, TimeCase{"aa:00:01,000", -1},
                                           TimeCase{"", -1}));

TEST(SubRipTime, FormatsWithLeadingZeros) {
    EXPECT_EQ(formatSubRipTime(0), "00:00:00,000");
    EXPECT_EQ(formatSubRipTime(3723456), "01:02:03,456");
}

TEST(SubRipParse, LenientInput) {
    // The parser skips a UTF-8 byte order mark, accepts CRLF line ends and ignores anything after
    // the end time. It also allows several blank lines between cues, an empty text, and a last cue
    // with no final newline.
    auto cues = parseSubRip("\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,500 X1:10 X2:20\r\nHello\r\nthere\r\n\r\n\r\n"
                         "2\n00:00:03,000 --> 00:00:04,000\n\n3\n00:00:05,000 --> 00:00:06,000\nlast");
    ASSERT_TRUE(cues) << cues.error().message;
    ASSERT_EQ(cues->size(), 3u);
    EXPECT_EQ((*cues)[0].startMs, 1000);
    EXPECT_EQ((*cues)[0].endMs, 2500);
    // The lines of one cue are joined with '\n'.
    EXPECT_EQ((*cues)[0].text, "Hello\nthere");
    EXPECT_EQ((*cues)[0].line, 1);
    // line is the cue number's line and textLine its first text line, both counted from 1.
    EXPECT_EQ((*cues)[0].textLine, 3);
    EXPECT_EQ((*cues)[1].text, "");
    EXPECT_EQ((*cues)[2].text, "last");
    EXPECT_EQ((*cues)[2].line, 10);
    EXPECT_EQ((*cues)[2].textLine, 12);
}

// An input the parser refuses, with its exact message.
struct BadCase {
    const char* name;
    const char* text;
    const char* message;
};

class SubRipParseRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(SubRipParseRefuses, NamesTheLine) {
    auto cues = parseSubRip(GetParam().text);
    ASSERT_FALSE(cues);
    EXPECT_EQ(cues.error().message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubRipParseRefuses,
    ::testing::Values(BadCase{"NoNumber", "Hello\n", "line 1: expected a cue number"},
                      BadCase{"NoTimes", "1\n", "line 2: expected the cue's times"},
                      BadCase{"NoArrow", "1\n00:00:01,000 00:00:02,000\n", "line 2: expected 'start --> end'"},
                      BadCase{"BadTime", "1\n00:00:01,000 --> soon\n", "line 2: bad time"},
                      BadCase{"Backwards", "\n\n1\n00:00:02,000 --> 00:00:01,000\nx\n",
                              "line 4: the cue ends before it starts"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(SubRipWrite, ReadsBackTheSameCues) {
    // UTF-8 text passes through unchanged, and an empty text and a time of one hour both survive
    // the round trip.
    std::vector<SubRipCue> cues = {{0, 1500, "Gr\xC3\xBC\xC3\x9F" "e", 0}, {2000, 2001, "", 0}, {3600000, 3600500, "z", 0}};
    std::string text = writeSubRip(cues);
    const std::string head = "1\n00:00:00,000 --> 00:00:01,500\nGr\xC3\xBC\xC3\x9F" "e\n\n2\n";
    // Cues are numbered from 1 and each one is followed by a blank line.
    EXPECT_EQ(text.substr(0, head.size()), head);
    auto back = parseSubRip(text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), cues.size());
    for (std::size_t i = 0; i < cues.size(); ++i) {
        EXPECT_EQ((*back)[i].startMs, cues[i].startMs);
        EXPECT_EQ((*back)[i].endMs, cues[i].endMs);
        EXPECT_EQ((*back)[i].text, cues[i].text);
    }
}

}  // namespace
}  // namespace kelvra::sunvel::subtitles
