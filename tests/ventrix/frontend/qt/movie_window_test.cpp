// The movie window in the real `ventrix` under the offscreen platform: Qel
// movies run to their end, stop at a key, fail when they cannot be played;
// the first frame's snapshot holds exactly what the codec decodes; play
// lists advance; a refused frame ends in an error; other AVIs play through
// the foreign-movie player.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "common/base/file_io.h"
#include "qellib/avi_reader.h"
#include "tests/ventrix/frontend/app/ventrix_sandbox.h"

namespace kelvra::ventrix::frontend::qt::test {
namespace {

using app::test::kOffscreen;
using app::test::RunResult;
using app::test::VentrixSandbox;

const std::filesystem::path kDemoMovie = std::filesystem::path(KELVRA_DEMO_DISC) / "demo.avi";
constexpr int kDemoWidth = 160, kDemoHeight = 120;

// A script that plays with `call` and shows the result in a box.
std::string playScript(const std::string& setup, const std::string& call) {
    return "object movie_player m; object number r;\n" + setup +
           "r.value = " + call + ";\n"
           "if (r.value == 0) { message(\"0\", \"r\"); }\n"
           "if (r.value == 1) { message(\"1\", \"r\"); }\n"
           "if (r.value == -1) { message(\"-1\", \"r\"); }\n";
}

void copyDemo(const VentrixSandbox& sandbox, const std::string& name) {
    std::filesystem::create_directories(sandbox.work() / "disc");
    std::filesystem::copy_file(kDemoMovie, sandbox.work() / "disc" / name,
                               std::filesystem::copy_options::overwrite_existing);
}

// An uncompressed 24-bit AVI of `frames` frames of w x h, 10 frames a second.
std::string rawAvi(std::uint32_t w, std::uint32_t h, std::uint32_t frames) {
    auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    auto chunk = [&](const std::string& id, const std::string& data) {
        return id + u32(static_cast<std::uint32_t>(data.size())) + data + (data.size() % 2 ? std::string(1, '\0') : "");
    };
    auto list = [&](const std::string& type, const std::string& data) { return chunk("LIST", type + data); };
    const std::uint32_t size = w * h * 3;
    const std::string avih = u32(100000) + u32(0) + u32(0) + u32(0x10) + u32(frames) + u32(0) + u32(1) + u32(size) +
                             u32(w) + u32(h) + std::string(16, '\0');
    const std::string strh = std::string("vidsDIB ") + u32(0) + u16(0) + u16(0) + u32(0) + u32(1) + u32(10) + u32(0) +
                             u32(frames) + u32(size) + u32(0xffffffff) + u32(0) + u16(0) + u16(0) +
                             u16(static_cast<std::uint16_t>(w)) + u16(static_cast<std::uint16_t>(h));
    const std::string strf = u32(40) + u32(w) + u32(h) + u16(1) + u16(24) + u32(0) + u32(size) + std::string(16, '\0');
    std::string movi, index;
    std::uint32_t offset = 4;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::string frame = chunk("00db", std::string(size, static_cast<char>(i * 20)));
        index += std::string("00db") + u32(0x10) + u32(offset) + u32(size);
        offset += static_cast<std::uint32_t>(frame.size());
        movi += frame;
    }
    const std::string body = "AVI " + list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) +
                                                                                     chunk("strf", strf))) +
                             list("movi", movi) + chunk("idx1", index);
    return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

// Ends, aborts and errors, each with the transcript headless mode prints
// (headless mode gives the answer itself as the result, so aborts answer 1).
TEST(MovieWindow, EndsAbortsAndFailsAsHeadless) {
    const std::string list = "m:add_movies(\"demo.avi\", \"second.avi\");\n";
    struct Case {
        const char* what;
        std::string setup;
        std::string call;
        std::vector<std::string> answers;
        const char* result;
    };
    const Case cases[] = {
        {"runs to its end", "", "m:play(\"demo.avi\")", {"--answer", "0"}, "0"},
        {"no answers left: to its end", "", "m:play(\"demo.avi\")", {}, "0"},
        {"a key press", "", "m:play(\"demo.avi\")", {"--answer", "1"}, "1"},
        {"not a movie", "", "m:play(\"notes.avi\")", {"--answer", "5"}, "-1"},
        {"missing", "", "m:play(\"gone.avi\")", {}, "-1"},
        {"a play list runs through", list, "m:play_all()", {}, "0"},
        {"a looped play list stops at a key", list + "m.looped = 1;\n", "m:play_all()", {"--answer", "1"}, "1"},
        {"a looped play list without answers runs once", list + "m.looped = 1;\n", "m:play_all()", {}, "0"},
        {"a missing movie late in the list", "m:add_movies(\"demo.avi\", \"gone.avi\");\n", "m:play_all()",
         {"--answer", "1"}, "-1"},
        {"an empty play list: no window", "", "m:play_all()", {"--answer", "0"}, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string script = playScript(c.setup, c.call);
        VentrixSandbox windowedBox, headlessBox;
        for (VentrixSandbox* box : {&windowedBox, &headlessBox}) {
            copyDemo(*box, "demo.avi");
            copyDemo(*box, "second.avi");
            box->write("disc/notes.avi", "plain text, not a movie");
            box->write("disc/ventrix.cfg", script);
        }
        // The snapshot option alone makes the run scripted, so running out of answers ends nothing early.
        std::vector<std::string> windowedArgs{"--disc", (windowedBox.work() / "disc").string(), "--snapshot",
                                              (windowedBox.root() / "shots").string()};
        windowedArgs.insert(windowedArgs.end(), c.answers.begin(), c.answers.end());
        std::vector<std::string> headlessArgs{"--disc", (headlessBox.work() / "disc").string(), "--headless"};
        headlessArgs.insert(headlessArgs.end(), c.answers.begin(), c.answers.end());
        const RunResult windowed = windowedBox.run(windowedArgs, kOffscreen);
        const RunResult headless = headlessBox.run(headlessArgs);
        EXPECT_EQ(windowed.exitCode, 0);
        EXPECT_EQ(windowed.out, headless.out);
        EXPECT_NE(windowed.out.find(std::string("[box] r\n") + c.result + "\n"), std::string::npos) << windowed.out;
    }
}

// The snapshot of a full-screen movie: black around the first frame, which
// sits centred and holds exactly the pixels qeltool decodes for frame 0.
TEST(MovieWindow, SnapshotHoldsTheFirstFrameAsDecoded) {
    VentrixSandbox sandbox;
    copyDemo(sandbox, "demo.avi");
    sandbox.write("disc/ventrix.cfg", playScript("", "m:play(\"demo.avi\")"));
    const std::filesystem::path shots = sandbox.root() / "shots";
    const std::filesystem::path frames = sandbox.root() / "frames";
    const std::string decode = std::string(KELVRA_QELTOOL) + " decode --out " + frames.string() + " " +
                               kDemoMovie.string() + " > /dev/null";
    ASSERT_EQ(std::system(decode.c_str()), 0);
    const RunResult run = sandbox.run(
        {"--disc", (sandbox.work() / "disc").string(), "--snapshot", shots.string(), "--answer", "7"}, kOffscreen);
    EXPECT_NE(run.out.find("[box] r\n1\n"), std::string::npos) << run.out;

    const QImage shot = QImage(QString::fromStdString((shots / "001-movie.png").string())).convertToFormat(QImage::Format_RGB32);
    const QImage frame = QImage(QString::fromStdString((frames / "frame00000.png").string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(frame.size(), QSize(kDemoWidth, kDemoHeight));
    const int left = (shot.width() + 1) / 2 - kDemoWidth / 2, top = (shot.height() + 1) / 2 - kDemoHeight / 2;
    ASSERT_GT(left, 0);
    ASSERT_GT(top, 0);
    for (int y = 0; y < kDemoHeight; ++y)
        for (int x = 0; x < kDemoWidth; ++x)
            ASSERT_EQ(shot.pixel(left + x, top + y), frame.pixel(x, y)) << x << "," << y;
    EXPECT_EQ(shot.pixel(left - 1, top - 1), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(left + kDemoWidth, top + kDemoHeight), qRgb(0, 0, 0));
}

// Not full screen and doubled: the window is twice the movie's own size.
TEST(MovieWindow, DoubledWindowIsTwiceTheMovie) {
    VentrixSandbox sandbox;
    copyDemo(sandbox, "demo.avi");
    sandbox.write("disc/ventrix.cfg", playScript("m.fullscreen = 0; m.doubled = 1;\n", "m:play(\"demo.avi\")"));
    const std::filesystem::path shots = sandbox.root() / "shots";
    sandbox.run({"--disc", (sandbox.work() / "disc").string(), "--snapshot", shots.string(), "--answer", "7"},
                kOffscreen);
    const QImage shot(QString::fromStdString((shots / "001-movie.png").string()));
    EXPECT_EQ(shot.size(), QSize(2 * kDemoWidth, 2 * kDemoHeight));
}

// A Qel movie whose sixth frame the reader refuses: the window shows the
// first five, then ends with an error (headless mode, which only opens the
// file, would take the answer).
TEST(MovieWindow, ARefusedFrameEndsWithAnError) {
    VentrixSandbox sandbox;
    const std::vector<std::uint8_t> bytes = kelvra::readWholeFile(kDemoMovie).value();
    const auto info = qellib::readQelAvi(bytes);
    ASSERT_TRUE(info) << info.error().message;
    ASSERT_GT(info->frameCount(), 6u);
    std::string broken(bytes.begin(), bytes.end());
    const qellib::ChunkSpan frame = info->video[5];
    std::fill_n(broken.begin() + static_cast<std::ptrdiff_t>(frame.offset), frame.size, '\xff');
    sandbox.write("disc/broken.avi", broken);
    sandbox.write("disc/ventrix.cfg", playScript("", "m:play(\"broken.avi\")"));
    const RunResult run = sandbox.run({"--disc", (sandbox.work() / "disc").string(), "--answer", "0"}, kOffscreen);
    EXPECT_EQ(run.out, "[movie] broken.avi\n[box] r\n-1\n");
}

// An AVI that is not a Qel movie plays through Qt Multimedia to its end.
TEST(MovieWindow, OtherAvisPlayThroughTheForeignPlayer) {
    VentrixSandbox sandbox;
    sandbox.write("disc/raw.avi", rawAvi(32, 24, 5));
    sandbox.write("disc/ventrix.cfg", playScript("m.fullscreen = 0;\n", "m:play(\"raw.avi\")"));
    const std::filesystem::path shots = sandbox.root() / "shots";
    const RunResult run = sandbox.run(
        {"--disc", (sandbox.work() / "disc").string(), "--snapshot", shots.string(), "--answer", "0"}, kOffscreen);
    EXPECT_EQ(run.out, "[movie] raw.avi\n[box] r\n0\n");
    const QImage shot(QString::fromStdString((shots / "001-movie.png").string()));
    EXPECT_EQ(shot.size(), QSize(32, 24));
}

}  // namespace
}  // namespace kelvra::ventrix::frontend::qt::test
