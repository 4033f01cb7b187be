// The playback engine without windows: a scripted message queue drives the
// controls between frames (open paused, step, play to the end, seeks during
// play, depth and format switches keeping the picture, branch buttons, a
// damaged frame, audio tracks).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "sunvel/player/player.h"
#include "sunvel/player/track_stream_handler.h"
#include "tests/sunvel/player/expected_frame.h"
#include "tests/sunvel/player/player_test_movies.h"
#include "tests/sunvel/player/test_wave.h"

namespace kelvra::sunvel::player {
namespace {

using qellib::test::TestMovieLayout;

// A PlayerUi whose processEvents runs one script step per call, so each entry of `script` is one
// pump of the engine between frames; it records the positions, message boxes and control states
// the engine reports, for the tests to check afterwards.
class ScriptUi : public PlayerUi {
public:
    // Set by prepare; processEvents dereferences it, so it must point at the player before
    // openAndPlay runs the script.
    Player* player = nullptr;
    std::vector<std::function<void(Player&)>> script;
    // Index of the next step to run; it is advanced before the step runs, so a step may push more
    // steps onto `script` and they will still be run.
    std::size_t next = 0;
    // Every frame passed to setPosition, in call order; the close path adds a final entry as well.
    std::vector<int> positions;
    std::vector<std::string> boxes;
    // Last state set for each control id; reading an id never set gives false through operator[].
    std::map<int, bool> enabled;
    bool closed = false;

    bool processEvents(bool) override {
        // A finished or empty script ends the run by setting quit and returning false, so a script
        // need not quit by itself.
        if (next >= script.size()) {
            player->c.bQuit = true;
            return false;
        }
        script[next++](*player);
        // Also returns false when the step itself set quit, or when closeMainDialog did.
        return !player->c.bQuit;
    }
    void setPosition(int frame) override { positions.push_back(frame); }
    void messageBox(const std::string& text, BoxIcon) override { boxes.push_back(text); }
    void enableControl(int id, bool on) override { enabled[id] = on; }
    // Sets `closed` and quit, so a test can tell that the engine closed the dialog on its own.
    void closeMainDialog() override {
        closed = true;
        player->c.bQuit = true;
    }
};

// The shared far-keys movie, with its rate set to 25.
TestMovieLayout movie() {
    TestMovieLayout l = test::farKeysMovie();
    l.rate = 25;
    return l;
}

// With three palettes, expectedFrame picks palette frame % 3 at 8 bits, so frame 3 uses palette 0.
TestMovieLayout palettes3() {
    TestMovieLayout l = movie();
    l.palettes = 3;
    return l;
}

// `player`, driven by `ui`, is to play `file` without sound.
void prepare(Player& player, ScriptUi& ui, const std::filesystem::path& file, const SettingsRecord& settings,
             bool demo = false) {
    // The UI must know its player before the script runs; `silent` keeps playback without sound;
    // settings are applied before the movie file is named.
    ui.player = &player;
    player.c.bDemo = demo;
    player.silent = true;
    player.applySettings(settings);
    player.c.szMovieFile = file.string();
}

class Engine : public ::testing::Test {
protected:
    // Writes movie.avi into the test folder and keeps the layout and the written frames for the
    // reference pictures; the player starts at 16 bits in 5-6-5.
    void open(const TestMovieLayout& layout, bool demo = false) {
        m_layout = layout;
        m_avi = test::writeMovie(m_dir, layout);
        m_player.directDraw = false;
        prepare(m_player, m_ui, m_dir.file("movie.avi"), test::depthSettings(16, true), demo);
    }
    // One pump call that checks the picture of the frame shown last.
    std::function<void(Player&)> expectPicture(std::uint32_t frame, test::ExpectedSettings s) {
        // frame and s are captured by value, so the expectation is fixed when the script is built;
        // a failed ASSERT_EQ on the size returns only from this step, not from the test.
        return [this, frame, s](Player& p) {
            const auto expected = test::expectedFrame(m_layout, m_avi.frames, frame, s);
            ASSERT_EQ(p.dib.size(), expected.pixels.size());
            EXPECT_TRUE(std::equal(expected.pixels.begin(), expected.pixels.end(), p.dib.bits()))
                << "picture of frame " << frame << " at " << s.depth << " bits, 565 " << s.is565;
            // The picture must also match the frame the engine last reported through setPosition.
            EXPECT_EQ(m_ui.positions.back(), int(frame));
        };
    }
    // A script step that presses the step control once.
    static void step(Player& p) { p.command(kIdStep); }

    qellib::test::TempDir m_dir;
    TestMovieLayout m_layout;
    qellib::test::TestAvi m_avi;
    ScriptUi m_ui;
    // Declared after m_ui, so the UI is already built when the player is constructed with it.
    Player m_player{m_ui};
};

TEST_F(Engine, OpensPausedOnTheFirstFrameAndStepsOneFrameAtATime) {
    open(movie());
    test::ExpectedSettings full{16, true, false, false, false};
    // An empty pump comes before each picture check, both after opening and after the step.
    m_ui.script = {[](Player&) {}, expectPicture(0, full), step, [](Player&) {}, expectPicture(1, full)};
    m_player.openAndPlay();
    EXPECT_EQ(m_ui.positions, (std::vector<int>{0, 1, 0}));  // the close path resets it
    // openAndPlay closes the movie before it returns.
    EXPECT_FALSE(m_player.movieOpen());
}

TEST_F(Engine, PlayRunsToTheEndThenRewindsAndPauses) {
    open(movie());
    m_ui.script = {[](Player& p) { p.command(kIdPlay); }};
    // 40 empty pumps are more than the 25 frames, so play reaches the end before the final check.
    for (int i = 0; i < 40; ++i) m_ui.script.push_back([](Player&) {});
    m_ui.script.push_back([this](Player& p) {
        // Rewound and paused; the picture still shows the last frame.
        EXPECT_TRUE(p.c.bPaused);
        EXPECT_EQ(p.currentFrame(), 0u);
        // 24 is the last of the frames 0 to 24.
        EXPECT_EQ(m_ui.positions.back(), 24);
        p.c.bQuit = true;
    });
    m_player.openAndPlay();
    ASSERT_GE(m_ui.positions.size(), 25u);
    // Each of the 25 frames was reported once, in order, before anything else.
    for (int f = 0; f < 25; ++f) EXPECT_EQ(m_ui.positions[std::size_t(f)], f);
}

TEST_F(Engine, DemoModeEndsAtTheEndOfTheMovie) {
    open(movie(), true);
    // 60 empty pumps outlast the movie; `closed` can only be set by closeMainDialog, so it shows
    // the engine ended the run itself.
    m_ui.script.assign(60, [](Player&) {});
    m_player.openAndPlay();
    EXPECT_TRUE(m_ui.closed);
    EXPECT_EQ(m_ui.positions.size(), 26u);  // 25 frames and the close path
}

TEST_F(Engine, SeeksLandOnTheExactPictureFromKeyFramesOrTheDecodersPicture) {
    open(movie());
    // The last field, seekQuick, makes the reference decode the frames between the key frame and
    // the target quickly and the target in full.
    test::ExpectedSettings sought{16, true, false, false, true};
    m_ui.script = {[](Player&) {}, step, step, step,
                   // frame 3 shown: ahead to 18 (from key frame 10), back to 5 (from key frame 0)
                   [](Player& p) { p.seekRequest(18); }, [](Player&) {}, expectPicture(18, sought),
                   [](Player& p) { p.seekRequest(5); }, [](Player&) {}, expectPicture(5, sought),
                   // play on to 12, then ask for 14 while 13 is pending: the seek goes on from 12
                   [](Player& p) { p.command(kIdPlay); }};
    // Frames 6..12 are played and frame 13's pump asks for the seek.
    for (int i = 0; i < 6; ++i) m_ui.script.push_back([](Player&) {});
    // Playing from 5, six empty pumps show frames 6 to 11 and this pump finds 12 shown last.
    m_ui.script.push_back([this](Player& p) {
        ASSERT_EQ(m_ui.positions.back(), 12);
        p.seekRequest(14);
    });
    m_ui.script.push_back([](Player& p) {
        EXPECT_EQ(p.movie()->bDecoderValid, 0);  // a new run cleared it
    });
    // 10, 11 and 12 decoded in full during play, 13 quick by the seek, 14 in full.
    test::ExpectedSettings fromPlay{16, true, false, false, true, 13};
    m_ui.script.push_back(expectPicture(14, fromPlay));
    m_player.openAndPlay();
    // Neither seek produced a message box.
    EXPECT_TRUE(m_ui.boxes.empty());
}

TEST_F(Engine, ADamagedFrameIsReportedNotTakenForTheEnd) {
    TestMovieLayout layout = movie();
    // Without sound the chunk walk below only has to step over video chunks.
    layout.audio = false;
    open(layout);
    // Frame 5's bytes become ones the frame validator refuses.
    std::size_t at = m_avi.firstVideoChunk;
    // Each chunk takes an 8-byte header, its data and one pad byte when the data length is odd; a
    // frame of 101 bytes adds 8 + 101 + 1 = 110.
    for (int f = 0; f < 5; ++f) at += 8 + m_avi.frames[std::size_t(f)].size() + (m_avi.frames[std::size_t(f)].size() & 1);
    // The 8 skips frame 5's chunk header, so only its data becomes 0xFF bytes.
    std::fill_n(m_avi.bytes.begin() + std::ptrdiff_t(at + 8), m_avi.frames[5].size(), std::uint8_t(0xFF));
    // open() already wrote the file; it is rewritten with the damaged bytes before openAndPlay
    // reads it.
    qellib::test::writeFile(m_dir.file("movie.avi"), m_avi.bytes);
    m_ui.script = {[](Player& p) { p.command(kIdPlay); }, [](Player&) {}, [](Player&) {}, [](Player&) {},
                   [](Player&) {}, [this](Player& p) {
                       ASSERT_EQ(m_ui.boxes.size(), 1u);
                       EXPECT_NE(m_ui.boxes[0].find("Frame 5"), std::string::npos) << m_ui.boxes[0];
                       EXPECT_TRUE(p.c.bPaused);
                       // The damaged frame stops play where it is, unlike the end of the movie,
                       // which rewinds to 0.
                       EXPECT_EQ(p.handler()->nNextFrame, 5u) << "not rewound";
                       // Frame 4 was the last picture shown before frame 5 failed.
                       EXPECT_EQ(m_ui.positions.back(), 4);
                   }};
    m_player.openAndPlay();
}

// A UI whose full screen always succeeds, to see the engine refuse it.
class FullScreenUi : public ScriptUi {
public:
    int entered = 0;
    bool enterFullScreen() override {
        ++entered;
        return true;
    }
};

TEST(EngineFullScreen, MoviesLargerThanTheSurfaceStayWindowed) {
    qellib::test::TempDir dir;
    TestMovieLayout layout;
    // A 648-pixel wide movie, 16 rows high and 2 frames long.
    layout.width = 648;
    layout.height = 16;
    layout.frames = 2;
    qellib::test::writeFile(dir.file("wide.avi"), qellib::test::buildTestAvi(layout).bytes);
    FullScreenUi ui;
    Player player(ui);
    prepare(player, ui, dir.file("wide.avi"), SettingsRecord{});
    // Full screen is asked for at start, yet the first pump finds it off, the UI was never asked
    // and no message box appeared.
    player.c.bFullScreenToggle = true;
    ui.script = {[](Player& p) { EXPECT_FALSE(p.c.bFullScreen); }};
    player.openAndPlay();
    EXPECT_EQ(ui.entered, 0);
    EXPECT_TRUE(ui.boxes.empty());
}

class WindowUi : public ScriptUi {
public:
    int shown = 0;
    // Counts only requests that show the window; requests that hide it are ignored.
    void showVideoWindow(bool on) override { shown += on ? 1 : 0; }
};

TEST(EngineWave, AWaveFilePlaysWithoutAVideoWindowOrTracks) {
    qellib::test::TempDir dir;
    qellib::test::writeFile(dir.file("sound.wav"), test::makeWave(4));
    WindowUi ui;
    Player player(ui);
    prepare(player, ui, dir.file("sound.wav"), SettingsRecord{});
    ui.script = {[](Player& p) {
                     EXPECT_TRUE(p.isWave());
                     p.command(kIdPlay);
                 },
                 [](Player&) {}, [](Player&) {}, [](Player&) {}, [](Player&) {}, [](Player&) {},
                 [](Player& p) { EXPECT_TRUE(p.c.bPaused) << "the end rewinds and pauses"; }};
    player.openAndPlay();
    EXPECT_EQ(ui.shown, 0);
    // False also if the control was never set, since the map gives false for a missing id.
    EXPECT_FALSE(ui.enabled[kIdAttachWave]);
    // 0.4 s of sound in frames of the default 1/15 s.
    EXPECT_EQ(ui.positions, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
}

TEST_F(Engine, DepthAndFormatSwitchesKeepThePicture) {
    open(palettes3());
    const auto at = [](int depth, bool is565) { return test::ExpectedSettings{depth, is565, false, false, false}; };
    // The steps reach frame 3; each depth switch below is checked at once, with no step between,
    // so the engine must redraw frame 3 in the new format.
    m_ui.script = {[](Player&) {}, step, step, step, [](Player&) {}, expectPicture(3, at(16, true)),
                   [](Player& p) { EXPECT_TRUE(p.setColorDepth(24)); }, expectPicture(3, at(24, false)),
                   [](Player& p) { EXPECT_TRUE(p.setColorDepth(8)); }, expectPicture(3, at(8, false)),
                   [](Player& p) { EXPECT_TRUE(p.setColorDepth(16)); }, expectPicture(3, at(16, true)),
                   [](Player& p) { p.command(40007); }, expectPicture(3, at(16, false)),
                   step, [](Player&) {}, expectPicture(4, at(16, false))};
    m_player.openAndPlay();
    EXPECT_TRUE(m_ui.boxes.empty());
}

}  // namespace
}  // namespace kelvra::sunvel::player
