// --save-frame with a subtitle file: the band under the picture holds the
// subtitle in effect at the frame (seeks land inside subtitles), in the
// language asked for, and the picture sits 38 rows higher. Subtitle files
// come from the tests' own IFF writer.
#include <gtest/gtest.h>

#include <sstream>

#include "common/base/file_io.h"
#include "sunvel/player/save_frame.h"
#include "sunvel/subtitles/bitmap_font.h"
#include "sunvel/subtitles/render_subtitle.h"
#include "tests/sunvel/player/expected_frame.h"
#include "tests/sunvel/player/player_test_movies.h"
#include "tests/sunvel/subtitles/iff_test_support.h"

namespace kelvra::sunvel::player {
namespace {

namespace ks = subtitles;

// One frame to save, the language to ask for and the subtitle the band must then show.
struct BandCase {
    const char* name;
    long long frame;
    const char* language;  // empty: the first the editor would open
    const char* expected;  // the subtitle in the band; empty: blank
};

class SaveFrameSubtitles : public ::testing::TestWithParam<BandCase> {};

TEST_P(SaveFrameSubtitles, TheBandHoldsTheSubtitleInEffect) {
    const BandCase& c = GetParam();
    qellib::test::TempDir dir;
    // Frames 0, 10 and 20 are key frames, so frames 12 and 24 are reached by seeks from a key
    // frame.
    const qellib::test::TestMovieLayout layout{.width = 96, .height = 32, .frames = 25, .keyInterval = 10};
    const auto avi = test::writeMovie(dir, layout);
    const std::string iff = dir.file("subs.iff").string();
    // English starts "Hi" at 5, blanks at 14 and shows "Bye" from 22; so frame 12 shows "Hi", 16 a
    // blank and 3 nothing yet. German shows "Da" from 0 and "Ende" only from 20.
    ks::test::writeBytes(
        iff, ks::test::makeLangFile({{"DEUT", ks::test::makeRecords({{0, "Da"}, {20, "Ende"}})},
                                        {"ENGL", ks::test::makeRecords({{5, "Hi"}, {14, ""}, {22, "Bye"}})}}));
    std::ostringstream errors;
    // saveFrame returns 0 on success; on failure its error stream explains why.
    ASSERT_EQ(saveFrame(dir.file("movie.avi").string(), c.frame, dir.file("out.bmp").string(),
                        test::depthSettings(16, true), errors,
                        {iff, c.language}),
              0)
        << errors.str();
    auto bmp = kelvra::readWholeFile(dir.file("out.bmp"));
    ASSERT_TRUE(bmp.ok());
    const std::uint32_t offBits = test::le32(&(*bmp)[10]);
    // At 16 bits a row is 96 * 2 = 192 bytes and the band 38 * 192 = 7,296.
    const std::size_t row = std::size_t(layout.width) * 2, band = 38 * row;
    // The fourth field turns subtitles on, so the reference picture starts after the band.
    const auto expected = test::expectedFrame(layout, avi.frames, std::uint32_t(c.frame),
                                              test::ExpectedSettings{16, true, false, true});
    // The picture is compared from the band's end; the band is checked against the renderer below.
    ASSERT_TRUE(test::savedPixelsAre(*bmp, expected, band));

    // The band: the record drawn by the renderer, top row last in memory.
    auto fonts = ks::loadFonts();
    ASSERT_TRUE(fonts);
    // A blank or missing subtitle is rendered as a single space.
    std::string text = *c.expected ? c.expected : " ";
    // The record is a length byte, counting the text and its terminating zero, then the text and
    // the zero: "Hi" gives 3, 'H', 'i', 0.
    std::vector<std::uint8_t> record{std::uint8_t(text.size() + 1)};
    record.insert(record.end(), text.begin(), text.end());
    record.push_back(0);
    std::vector<std::uint8_t> strip(std::size_t(layout.width) * 38 * 3, 0);
    ASSERT_TRUE(ks::renderSubtitle(record.data(), strip, int(layout.width), true, false, *fonts).ok());
    bool drawn = false;
    for (std::size_t r = 0; r < 38; ++r) {
        // Band row r of the strip sits at file row 37 - r, since the file is bottom-up.
        const auto* got = bmp->data() + offBits + (37 - r) * row;
        EXPECT_TRUE(std::equal(got, got + row, strip.begin() + std::ptrdiff_t(r * row))) << "band row " << r;
        // Any band byte unlike the band's first byte means text was drawn.
        for (std::size_t i = 0; i < row; ++i) drawn |= got[i] != bmp->data()[offBits];
    }
    // A blank subtitle must leave the band one colour throughout.
    EXPECT_EQ(drawn, *c.expected != '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SaveFrameSubtitles,
    ::testing::Values(BandCase{"StartsAtTheFrame", 5, "ENGL", "Hi"},
                      BandCase{"SeekIntoTheSubtitle", 12, "ENGL", "Hi"},
                      BandCase{"BeforeTheFirst", 3, "ENGL", ""},
                      BandCase{"AlphabeticallyFirstLanguageByDefault", 3, "", "Da"},
                      BandCase{"EndedByABlank", 16, "ENGL", ""},
                      BandCase{"PastTheKeyFrame", 24, "engl", "Bye"},
                      BandCase{"OtherLanguage", 12, "deut", "Da"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(SaveFrameSubtitlesFailure, AFileThatIsNoSubtitleFileIsNamedAndNothingWritten) {
    qellib::test::TempDir dir;
    // A movie with the default layout; only the subtitle file is at fault.
    test::writeMovie(dir, {});
    qellib::test::writeFile(dir.file("subs.iff"), std::vector<std::uint8_t>(20, 'x'));
    std::ostringstream errors;
    EXPECT_EQ(saveFrame(dir.file("movie.avi").string(), 0, dir.file("out.bmp").string(), SettingsRecord{}, errors,
                        {dir.file("subs.iff").string(), ""}),
              1);
    EXPECT_NE(errors.str().find("is not valid subtitle file."), std::string::npos) << errors.str();
    // The run fails with exit code 1 and no bitmap is written.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.bmp")));
}

}  // namespace
}  // namespace kelvra::sunvel::player
