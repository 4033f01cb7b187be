// The sunvel program's --save-frame as a user runs it: colour settings
// written into the registry store under a private KELVRA_HOME, a movie laid
// out by the tests' own writer, the BMP compared with the reference decoder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "common/base/file_io.h"
#include "common/registry/store.h"
#include "sunvel/player/preferences.h"
#include "tests/sunvel/player/expected_frame.h"
#include "tests/support/command_output.h"

namespace sunvel {
namespace {

struct CommandCase {
    const char* name;
    int depth;
    bool is565;
};

class SaveFrameCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SaveFrameCommand, WritesTheReferencePictureWithTheRegistrysSettings) {
    const CommandCase& c = GetParam();
    qellib::test::TempDir dir;
    qellib::test::TestMovieLayout layout;
    layout.width = 64;
    layout.height = 32;
    layout.frames = 30;
    layout.keyInterval = 12;
    layout.palettes = 2;
    layout.branchStarts = {0, 10, 20};
    layout.audio = true;
    const auto avi = qellib::test::buildTestAvi(layout);
    qellib::test::writeFile(dir.file("movie.avi"), avi.bytes);
    const std::string home = dir.file("home").string();
    if (c.depth != 0) {
        std::filesystem::create_directories(home);
        auto store = kelvra::registry::Store::open(dir.file("home") / "registry.db");
        ASSERT_TRUE(store.ok()) << store.error().message;
        SettingsRecord r;
        r.colorDepth = SettingsRecord::depthCode(c.depth);
        r.format565 = c.is565 ? kMenuChecked : 1;
        ASSERT_TRUE(Preferences(**store).saveSettings(r));
    }
    const auto run = kelvratest::runCommand("KELVRA_HOME='" + home + "' '" + SUNVEL_EXE + "' --save-frame 23 '" +
                                            dir.file("out.bmp").string() + "' '" + dir.file("movie.avi").string() +
                                            "' 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;
    auto bmp = kelvra::readWholeFile(dir.file("out.bmp"));
    ASSERT_TRUE(bmp.ok());
    const int depth = c.depth == 0 ? 16 : c.depth;
    const auto expected = test::expectedFrame(layout, avi.frames, 23, test::ExpectedSettings{depth, c.is565});
    const std::uint32_t offBits = test::le32(&(*bmp)[10]);
    ASSERT_EQ(bmp->size(), offBits + expected.pixels.size());
    EXPECT_TRUE(std::equal(expected.pixels.begin(), expected.pixels.end(), bmp->begin() + offBits));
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
    const auto run = kelvratest::runCommand("KELVRA_HOME='" + dir.path().string() + "' '" + SUNVEL_EXE +
                                            "' --save-frame 0 '" + dir.file("out.bmp").string() + "' '" +
                                            dir.file("none.avi").string() + "' 2>&1");
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_NE(run.output.find("is not a valid WAV of Qel AVI file!"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace sunvel
