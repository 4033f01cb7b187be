// The sunvel program's --save-frame as a user runs it: colour settings
// written into the registry store under a private KELVRA_HOME, a movie laid
// out by the tests' own writer, the BMP compared with the reference decoder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "common/base/file_io.h"
#include "common/registry/store.h"
#include "sunvel/player/preferences.h"
#include "tests/sunvel/player/expected_frame.h"
#include "tests/sunvel/player/player_test_movies.h"
#include "tests/support/command_output.h"
#include "tests/sunvel/subtitles/iff_test_support.h"

namespace kelvra::sunvel::app {
namespace {

// A depth of 0 writes no registry record at all, so the program runs on its defaults.
struct CommandCase {
    const char* name;
    int depth;
    bool is565;
};

class SaveFrameCommand : public ::testing::TestWithParam<CommandCase> {};

// The test runs the built executable as a separate process and compares the BMP it writes with the
// picture from the reference decoder.
TEST_P(SaveFrameCommand, WritesTheReferencePictureWithTheRegistrysSettings) {
    const CommandCase& c = GetParam();
    qellib::test::TempDir dir;
    // With keyInterval 12, the intra frames are 0, 12 and 24, so frame 23 depends on the eleven
    // frames decoded after frame 12.
    const qellib::test::TestMovieLayout layout{
        .width = 64, .height = 32, .frames = 30, .keyInterval = 12, .branchStarts = {0, 10, 20}, .palettes = 2,
        .audio = true};
    // writeMovie lays the movie out in dir, and the command below reads it from there as
    // movie.avi.
    const auto avi = player::test::writeMovie(dir, layout);
    const std::string home = dir.file("home").string();
    if (c.depth != 0) {
        std::filesystem::create_directories(home);
        // The store goes into the folder that KELVRA_HOME names to the program.
        auto store = kelvra::registry::Store::open(dir.file("home") / "registry.db");
        ASSERT_TRUE(store.ok()) << store.error().message;
        ASSERT_TRUE(player::Preferences(**store).saveSettings(player::test::depthSettings(c.depth, c.is565)));
    }
    // Paths are single-quoted for the shell, and 2>&1 puts the program's error messages into
    // run.output for the failure message.
    const auto run = kelvra::test::runCommand("KELVRA_HOME='" + home + "' '" + SUNVEL_EXE + "' --save-frame 23 '" +
                                            dir.file("out.bmp").string() + "' '" + dir.file("movie.avi").string() +
                                            "' 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;
    auto bmp = kelvra::readWholeFile(dir.file("out.bmp"));
    ASSERT_TRUE(bmp.ok());
    // With no record the expected picture is 16-bit; otherwise the picture uses the depth that was
    // stored.
    const int depth = c.depth == 0 ? 16 : c.depth;
    const auto expected = player::test::expectedFrame(layout, avi.frames, 23, player::test::ExpectedSettings{depth, c.is565});
    ASSERT_TRUE(player::test::savedPixelsAre(*bmp, expected));
    // In an 8-bit BMP the colour table follows the 14-byte file header and the 40-byte info
    // header, so it starts at byte 54.
    if (depth == 8) {
        EXPECT_TRUE(std::equal(expected.colourTable.begin(), expected.colourTable.end(), bmp->begin() + 54));
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, SaveFrameCommand,
                         ::testing::Values(CommandCase{"NoRecordDefaults", 0, false}, CommandCase{"EightBit", 8, false},
                                           CommandCase{"TwentyFourBit", 24, false},
                                           CommandCase{"FiveSixFive", 16, true}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(SaveFrameCommandFailure, AMissingMovieExitsOneWithTheMessage) {
    qellib::test::TempDir dir;
    const auto run = kelvra::test::runCommand("KELVRA_HOME='" + dir.path().string() + "' '" + SUNVEL_EXE +
                                            "' --save-frame 0 '" + dir.file("out.bmp").string() + "' '" +
                                            dir.file("none.avi").string() + "' 2>&1");
    // WEXITSTATUS takes the program's exit code out of the wait status that runCommand returns.
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_NE(run.output.find("is not a valid WAV of Qel AVI file!"), std::string::npos) << run.output;
}

// With a subtitle file the band under the picture shows the subtitle in
// effect at the frame; without, the same frame's band is blank.
TEST(SaveFrameCommandSubtitles, FromAFileFillTheBand) {
    qellib::test::TempDir dir;
    // This movie has one branch, no palettes and no audio. It is 96 pixels wide, which sets the
    // byte count of the band below.
    const qellib::test::TestMovieLayout layout{.width = 96, .height = 32, .frames = 20, .keyInterval = 8};
    player::test::writeMovie(dir, layout);
    // DEUT has a blank entry at frame 0 and ENGL has "Hello" from frame 3, so at frame 12 the ENGL
    // subtitle is in effect.
    subtitles::test::writeBytes(
        dir.file("subs.iff").string(),
        subtitles::test::makeLangFile(
            {{"DEUT", subtitles::test::makeRecords({{0, ""}})},
             {"ENGL", subtitles::test::makeRecords({{3, "Hello"}})}}));
    auto bandBytes = [&](const std::string& extra) -> std::vector<std::uint8_t> {
        const auto run = kelvra::test::runCommand("KELVRA_HOME='" + dir.file("home").string() + "' '" + SUNVEL_EXE +
                                                "' --save-frame 12 '" + dir.file("out.bmp").string() + "' " + extra +
                                                " '" + dir.file("movie.avi").string() + "' 2>&1");
        EXPECT_EQ(run.status, 0) << run.output;
        auto bmp = kelvra::readWholeFile(dir.file("out.bmp"));
        if (!bmp.ok()) return {};
        // Byte 10 of the BMP file header holds the offset of the pixel data. Byte 22 is the info
        // header's height, which must be the movie's height plus the 38-row band.
        const std::uint32_t offBits = player::test::le32(&(*bmp)[10]);
        EXPECT_EQ(player::test::le32(&(*bmp)[14 + 8]), layout.height + 38);
        // The height is positive, so rows are stored bottom-up and the first rows in the file are
        // the band. Those rows take 38 × 96 × 2 bytes at 16 bits per pixel.
        return {bmp->begin() + offBits, bmp->begin() + offBits + 38 * 96 * 2};
    };
    // Counts the non-zero bytes; a blank band counts 0.
    auto lit = [](const std::vector<std::uint8_t>& band) {
        return std::count_if(band.begin(), band.end(), [](std::uint8_t b) { return b != 0; });
    };
    // Commands appended, not joined with operator+, which GCC 12 misreports here.
    const std::string subtitles = std::string("--subtitles '").append(dir.file("subs.iff").string()).append("'");
    // The test asks for more than 20 lit bytes so that a few stray pixels do not pass as text.
    EXPECT_GT(lit(bandBytes(subtitles + " --language engl")), 20);
    EXPECT_EQ(lit(bandBytes(subtitles)), 0);  // DEUT: blank
    // --language without --subtitles is a usage error, and the program exits with 2 and names the
    // missing option.
    const auto lone = kelvra::test::runCommand(std::string("'")
                                                 .append(SUNVEL_EXE)
                                                 .append("' --language ENGL --save-frame 1 '")
                                                 .append(dir.file("out.bmp").string())
                                                 .append("' movie.avi 2>&1"));
    EXPECT_EQ(WEXITSTATUS(lone.status), 2);
    EXPECT_NE(lone.output.find("--language needs --subtitles"), std::string::npos) << lone.output;
}

}  // namespace
}  // namespace kelvra::sunvel::app
