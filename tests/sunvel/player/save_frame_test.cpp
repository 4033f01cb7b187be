// --save-frame against the reference decoder: movies written byte by byte by
// the tests' own AVI layout (key frames far apart, palettes, branches,
// sound), each colour setting, seeks onto and between key frames, clamped
// targets; and the preferences the run reads from the registry store.
#include <gtest/gtest.h>

#include <sstream>

#include "common/base/file_io.h"
#include "common/registry/store.h"
#include "sunvel/player/preferences.h"
#include "sunvel/player/save_frame.h"
#include "tests/sunvel/player/expected_frame.h"
#include "tests/sunvel/player/player_test_movies.h"

namespace kelvra::sunvel::player {
namespace {

using qellib::test::TestMovieLayout;
using test::ExpectedSettings;

struct SaveCase {
    const char* name;
    TestMovieLayout layout;
    SettingsRecord settings;
    long long frame;
    // The frame the saved picture must show once the request is clamped to the movie.
    std::uint32_t shown;  // after clamping
};

TestMovieLayout farKeys() { return test::farKeysMovie(); }
// A palettised movie; the version changes how expectedFrame expands palette entries.
TestMovieLayout palettes(std::uint32_t version) {
    TestMovieLayout l = farKeys();
    l.palettes = 3;
    l.version = version;
    return l;
}
SettingsRecord depth(int bits, bool is565 = false, bool fast = false) { return test::depthSettings(bits, is565, fast); }

class SaveFrame : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveFrame, WritesTheBufferTheReferenceDecoderComputes) {
    const SaveCase& c = GetParam();
    qellib::test::TempDir dir;
    const auto avi = test::writeMovie(dir, c.layout);
    std::ostringstream errors;
    ASSERT_EQ(saveFrame(dir.file("movie.avi").string(), c.frame, dir.file("out.bmp").string(), c.settings, errors), 0)
        << errors.str();
    auto bmp = kelvra::readWholeFile(dir.file("out.bmp"));
    ASSERT_TRUE(bmp.ok());
    const auto& b = *bmp;
    // The subtitle band is expected whenever editorShow is nonzero.
    ExpectedSettings s{c.settings.depthBits(), c.settings.is565(), c.settings.fastDecompression == kMenuChecked,
                       c.settings.editorShow != 0};
    const auto expected = test::expectedFrame(c.layout, avi.frames, c.shown, s);
    // 54 bytes hold the 14-byte file header and the 40-byte info header of a BMP.
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(test::le32(&b[14 + 4]), c.layout.width);
    // The height counts the picture and the 38-row band; a positive height means bottom-up rows in
    // a BMP.
    EXPECT_EQ(test::le32(&b[14 + 8]), c.layout.height + 38);
    EXPECT_EQ(b[14 + 14], s.depth);
    // 16-bit files use bit-field compression, 3; the others use none, 0.
    EXPECT_EQ(test::le32(&b[14 + 16]), s.depth == 16 ? 3u : 0u);
    const std::uint32_t offBits = test::le32(&b[10]);
    // The picture exactly; with subtitles the band holds the blank subtitle, one colour throughout.
    const std::size_t band = s.subtitles ? std::size_t(38) * c.layout.width * (s.depth / 8) : 0;
    ASSERT_TRUE(test::savedPixelsAre(b, expected, band));
    for (std::size_t i = 0; i < band; ++i) ASSERT_EQ(b[offBits + i], b[offBits]) << "band byte " << i;
    // The three colour masks follow the 54 header bytes: 5-6-5 or 5-5-5 red and green, with the
    // same blue.
    if (s.depth == 16) {
        EXPECT_EQ(test::le32(&b[54]), s.is565 ? 0xF800u : 0x7C00u);
        EXPECT_EQ(test::le32(&b[58]), s.is565 ? 0x07E0u : 0x03E0u);
        EXPECT_EQ(test::le32(&b[62]), 0x001Fu);
    }
    if (s.depth == 8) {
        // At 8 bits a 1,024-byte colour table sits between the headers and the pixels and must
        // match the reference table.
        ASSERT_EQ(offBits, 14u + 40 + 1024);
        EXPECT_TRUE(std::equal(expected.colourTable.begin(), expected.colourTable.end(), b.begin() + 54));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Movies, SaveFrame,
    ::testing::Values(SaveCase{"FirstFrameDefaults", farKeys(), SettingsRecord{}, 0, 0},
                      SaveCase{"BeforeAKeyFrame555", farKeys(), SettingsRecord{}, 9, 9},
                      SaveCase{"OnAKeyFrame565", farKeys(), depth(16, true), 10, 10},
                      SaveCase{"BetweenKeys24", farKeys(), depth(24), 17, 17},
                      SaveCase{"ClampedToTheLast", farKeys(), depth(16, true), 99, 24},
                      SaveCase{"NegativeIsFrameZero", farKeys(), depth(24), -5, 0},
                      SaveCase{"FastDecompression", farKeys(), depth(16, true, true), 13, 13},
                      SaveCase{"Palettes8Bit", palettes(4), depth(8), 14, 14},
                      SaveCase{"SixBitPalettes8Bit", palettes(3), depth(8), 22, 22},
                      SaveCase{"PalettizedMovieIn16Bit", palettes(3), depth(16, true), 5, 5},
                      SaveCase{"SubtitleBand", farKeys(), [] {
                                   SettingsRecord r = depth(16, true);
                                   r.editorShow = 1;
                                   return r;
                               }(), 12, 12}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(SaveFrameFailure, AFileThatIsNoMovieGivesThePlayersMessage) {
    qellib::test::TempDir dir;
    qellib::test::writeFile(dir.file("junk.avi"), std::vector<std::uint8_t>(100, 7));
    std::ostringstream errors;
    // The run fails with exit code 1 and the player's message for a file it cannot open.
    EXPECT_EQ(saveFrame(dir.file("junk.avi").string(), 0, dir.file("out.bmp").string(), SettingsRecord{}, errors), 1);
    EXPECT_NE(errors.str().find("is not a valid WAV of Qel AVI file!"), std::string::npos) << errors.str();
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.bmp")));
}

TEST(SaveFrameFailure, EightBitsWithoutPalettesShowNothing) {
    qellib::test::TempDir dir;
    test::writeMovie(dir, farKeys());
    std::ostringstream errors;
    // The far-keys movie has no palettes, so an 8-bit save fails with some message and writes no
    // bitmap.
    EXPECT_EQ(saveFrame(dir.file("movie.avi").string(), 3, dir.file("out.bmp").string(), depth(8), errors), 1);
    EXPECT_FALSE(errors.str().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.bmp")));
}

}  // namespace
}  // namespace kelvra::sunvel::player
