// The real `ventrix` in windows under the offscreen platform: the demo disc
// prints the same transcript as headless, snapshots show the art exactly
// where the layout arithmetic puts it and in its own colours, texts in their
// colour with or without a background, and without a display the program
// says so instead of switching modes; slide shows and sounds in windows.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include "tests/ventrix/frontend/app/ventrix_sandbox.h"
#include "qellib/wave_file.h"
#include "tests/ventrix/frontend/qt/test_bitmaps.h"

namespace kelvra::ventrix::frontend::qt::test {
namespace {

using app::test::kOffscreen;
using app::test::RunResult;
using app::test::VentrixSandbox;


constexpr int kEdge = 2;

std::string bytesText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

Rgb at(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

std::vector<std::string> withArgs(std::vector<std::string> base, const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

TEST(WindowedRun, DemoDiscPrintsTheHeadlessTranscriptAndSavesEveryWindow) {
    VentrixSandbox sandbox;
    const std::filesystem::path snapshots = sandbox.root() / "shots";
    const std::vector<std::string> answers{"--answer", "300", "--answer", "301", "--answer", "0", "--answer", "302"};
    const RunResult headless = sandbox.run(withArgs({"--disc", KELVRA_DEMO_DISC, "--headless"}, answers));
    VentrixSandbox fresh;
    const RunResult windowed = fresh.run(
        withArgs({"--disc", KELVRA_DEMO_DISC, "--snapshot", snapshots.string()}, answers), kOffscreen);
    EXPECT_EQ(windowed.exitCode, 0);
    EXPECT_EQ(windowed.out, headless.out);
    for (const char* name : {"001-box.png", "002-dialog.png", "003-dialog.png", "004-slides.png", "005-dialog.png"})
        EXPECT_TRUE(std::filesystem::exists(snapshots / name)) << name;
    const QImage dialog(QString::fromStdString((snapshots / "002-dialog.png").string()));
    // The demo backdrop is 640 x 480: the client is the backdrop control.
    EXPECT_EQ(dialog.width(), 640 + 2 * kEdge);
    EXPECT_EQ(dialog.height(), 480 + 2 * kEdge);
}

TEST(WindowedRun, AnswersRunOutAsHeadlessDoes) {
    VentrixSandbox sandbox;
    const RunResult windowed = sandbox.run({"--disc", KELVRA_DEMO_DISC, "--answer", "301", "--answer", "7"}, kOffscreen);
    VentrixSandbox other;
    const RunResult headless = other.run({"--disc", KELVRA_DEMO_DISC, "--headless", "--answer", "301", "--answer", "7"});
    EXPECT_EQ(windowed.out, headless.out);
    EXPECT_NE(windowed.out.find("[dialog] Kelvra Demo Disc -> 2\n"), std::string::npos);
}

// One layout of a 301 x 201 backdrop with three 40 x 20 buttons (the second
// hidden), a 30 x 10 logo and, for MANUAL, the buttons' own corners.
struct LayoutCase {
    int layout;
};

class SnapshotLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SnapshotLayout, ArtSitsWhereTheArithmeticPutsIt) {
    const int layout = GetParam().layout;
    constexpr int kBackW = 301, kBackH = 201, kArtW = 40, kArtH = 20, kLogoW = 30, kLogoH = 10;
    const Rgb colours[] = {{250, 10, 10}, {10, 250, 10}, {10, 10, 250}};
    VentrixSandbox sandbox;
    sandbox.write("disc/back.bmp", bytesText(makeBmp24(kBackW, kBackH, backdropPixel)));
    sandbox.write("disc/logo.bmp", bytesText(makeBmp24(kLogoW, kLogoH, [](int x, int y) {
                      return Rgb{200, static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 20)};
                  })));
    for (int i = 0; i < 3; ++i)
        sandbox.write("disc/b" + std::to_string(i) + ".bmp",
                      bytesText(makeBmp24(kArtW, kArtH, [&, i](int, int) { return colours[i]; })));
    sandbox.write("disc/ventrix.cfg",
                  "object dialog d; object button a, b, c;\n"
                  "d.backdrop = \"back.bmp\"; d.logo = \"logo.bmp\"; d.layout = " + std::to_string(layout) + ";\n"
                  "a.art = \"b0.bmp\"; b.art = \"b1.bmp\"; c.art = \"b2.bmp\"; b.visible = 0;\n"
                  "a.x = 7; a.y = 9; c.x = 150; c.y = 120;\n"
                  "d:add_buttons(a, b, c); d:display();\n");
    const std::filesystem::path shots = sandbox.root() / "shots";
    const RunResult result = sandbox.run(
        {"--disc", (sandbox.work() / "disc").string(), "--snapshot", shots.string(), "--answer", "2"}, kOffscreen);
    ASSERT_EQ(result.exitCode, 0);
    const QImage shot(QString::fromStdString((shots / "001-dialog.png").string()));
    ASSERT_FALSE(shot.isNull());

    // The client: the backdrop control, art at the edge offset.
    const int W = kBackW + 2 * kEdge, H = kBackH + 2 * kEdge;
    ASSERT_EQ(shot.width(), W);
    ASSERT_EQ(shot.height(), H);
    // Buttons: controls of art plus edges, two visible ones counted.
    const int w = kArtW + 2 * kEdge, h = kArtH + 2 * kEdge, n = 2;
    std::vector<std::pair<int, int>> corners;
    for (int k = 1; k <= n; ++k) {
        const int sx = (W + 1) / (n + 1), sy = (H + 1) / (n + 1);
        switch (layout) {
            case 0: corners.emplace_back(k * sx + (-w - 1) / 2, 50); break;
            case 1: corners.emplace_back(50, k * sy + (-h - 1) / 2); break;
            case 2: corners.emplace_back(k * sx + (-w - 1) / 2, H - 50 - h); break;
            case 3: corners.emplace_back(W - 50 - w, k * sy + (-h - 1) / 2); break;
            default: corners.push_back(k == 1 ? std::pair{7, 9} : std::pair{150, 120}); break;
        }
    }
    const Rgb shown[] = {colours[0], colours[2]};
    for (int k = 0; k < n; ++k) {
        const auto [left, top] = corners[static_cast<std::size_t>(k)];
        SCOPED_TRACE("button " + std::to_string(k + 1) + " at " + std::to_string(left) + "," + std::to_string(top));
        // Every art pixel away from the focus mark, and the raised edge's outer corners.
        for (int y = 6; y < kArtH - 4; ++y)
            for (int x = 6; x < kArtW - 4; x += 7) EXPECT_EQ(at(shot, left + kEdge + x, top + kEdge + y), shown[k]);
        EXPECT_EQ(at(shot, left, top), (Rgb{192, 192, 192}));
        EXPECT_EQ(at(shot, left + w - 1, top + h - 1), (Rgb{0, 0, 0}));
        // Just outside the control: backdrop.
        if (left > kEdge) {
            EXPECT_EQ(at(shot, left - 1, top + 5), backdropPixel(left - 1 - kEdge, top + 5 - kEdge));
        }
    }
    // The logo control's corner by layout, its art inside in its own colours.
    const int lw = kLogoW + 2 * kEdge, lh = kLogoH + 2 * kEdge;
    const int logoX = layout == 1 ? W - 51 - lw : 50;
    const int logoY = layout == 0 ? H - 51 - lh : 50;
    for (int y = 0; y < kLogoH; ++y)
        for (int x = 0; x < kLogoW; ++x)
            ASSERT_EQ(at(shot, logoX + kEdge + x, logoY + kEdge + y),
                      (Rgb{200, static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 20)}))
                << x << "," << y;
    // A backdrop pixel no control covers.
    EXPECT_EQ(at(shot, kEdge + 3, H - kEdge - 4), backdropPixel(3, kBackH - 4));
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, SnapshotLayout,
                         ::testing::Values(LayoutCase{0}, LayoutCase{1}, LayoutCase{2}, LayoutCase{3}, LayoutCase{5}));

TEST(WindowedRun, TextColourAndTransparency) {
    VentrixSandbox sandbox;
    sandbox.write("disc/back.bmp", bytesText(makeBmp24(200, 100, backdropPixel)));
    sandbox.write("disc/ventrix.cfg",
                  "object dialog d; object text clear, solid;\n"
                  "d.backdrop = \"back.bmp\";\n"
                  "clear.text = \"WWWW\"; clear.x = 10; clear.y = 10; clear.w = 80; clear.h = 20;\n"
                  "clear.transparent = 1; clear.color = 255;\n"
                  "solid.text = \"WWWW\"; solid.x = 100; solid.y = 10; solid.w = 80; solid.h = 20;\n"
                  "solid.color = 16711680;\n"
                  "d:add_texts(clear, solid); d:display();\n");
    const std::filesystem::path shots = sandbox.root() / "shots";
    ASSERT_EQ(sandbox.run({"--disc", (sandbox.work() / "disc").string(), "--snapshot", shots.string()}, kOffscreen)
                  .exitCode,
              0);
    const QImage shot(QString::fromStdString((shots / "001-dialog.png").string()));
    ASSERT_FALSE(shot.isNull());
    int red = 0, blue = 0;
    for (int y = 10; y < 30; ++y) {
        for (int x = 10; x < 90; ++x) {
            const Rgb c = at(shot, x, y);
            if (c == Rgb{255, 0, 0}) {
                ++red;
            } else {
                // Transparent: the backdrop shows through everywhere else.
                ASSERT_EQ(c, backdropPixel(x - kEdge, y - kEdge)) << x << "," << y;
            }
        }
        for (int x = 100; x < 180; ++x) {
            const Rgb c = at(shot, x, y);
            if (c == Rgb{0, 0, 255}) {
                ++blue;
            } else {
                // Not transparent: the face colour behind the text.
                ASSERT_EQ(c, (Rgb{192, 192, 192})) << x << "," << y;
            }
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 20);
}

// A slide show's result in windows: run to its end (0), a key (1), an
// image that does not load (-1), each told by a box the script shows. A
// scripted run never waits for a person: a looped show runs one pass and a
// show without a timer steps through at once.
TEST(WindowedRun, SlideShowEndsAbortsAndFails) {
    struct Case {
        const char* images;
        const char* answer;
        const char* result;
        const char* settings = "s.delay = 1;";
    };
    const Case cases[] = {{"\"s1.bmp\", \"s2.bmp\"", "0", "0"},
                          {"\"s1.bmp\", \"s2.bmp\"", "5", "1"},
                          {"\"s1.bmp\", \"gone.bmp\"", "0", "-1"},
                          {"\"s1.bmp\", \"s2.bmp\"", "0", "0", "s.delay = 1; s.looped = 1;"},
                          {"\"s1.bmp\", \"s2.bmp\"", "0", "0", "s.delay = 0; s.looped = 1;"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.images + std::string(" / ") + c.answer);
        VentrixSandbox sandbox;
        sandbox.write("disc/s1.bmp", bytesText(makeBmp24(64, 48, backdropPixel)));
        sandbox.write("disc/s2.bmp", bytesText(makeBmp24(32, 24, backdropPixel)));
        sandbox.write("disc/ventrix.cfg", std::string("object slideshow s; object number r;\n"
                                                      "s.caption = \"Show\"; s.fullscreen = 0;\n") +
                                              c.settings + "\ns:add_images(" + c.images + ");\n"
                                          "r.value = s:show();\n"
                                          "if (r.value == 0) { message(\"0\", \"r\"); }\n"
                                          "if (r.value == 1) { message(\"1\", \"r\"); }\n"
                                          "if (r.value == -1) { message(\"-1\", \"r\"); }\n");
        const RunResult result =
            sandbox.run({"--disc", (sandbox.work() / "disc").string(), "--answer", c.answer}, kOffscreen);
        EXPECT_EQ(result.out, std::string("[slides] Show\n[box] r\n") + c.result + "\n");
    }
}

// `sound` in windows plays through SDL2 (the dummy driver drains in real
// time): waiting takes the sound's length, not waiting does not, and a file
// that is not a wave plays nothing and ends nothing.
TEST(WindowedRun, SoundsPlayForTheirLengthWhenWaitedFor) {
    VentrixSandbox sandbox;
    // 1 s and 20 s of 8-bit mono at 22050 Hz: a run that does not wait ends
    // long before the long sound would, however slow the machine is.
    const std::vector<std::uint8_t> second(22050, 0x80);
    const std::vector<std::uint8_t> long20(22050 * 20, 0x80);
    sandbox.write("disc/one.wav", bytesText(qellib::buildWave(qellib::pcmFormat(22050, 1, 8), second)));
    sandbox.write("disc/long.wav", bytesText(qellib::buildWave(qellib::pcmFormat(22050, 1, 8), long20)));
    sandbox.write("disc/bad.wav", "not a wave file");
    struct Case {
        const char* script;
        const char* transcript;
        bool waits;
    };
    const Case cases[] = {{"sound(\"one.wav\", 1);", "[sound] one.wav wait\n", true},
                          {"sound(\"long.wav\");", "[sound] long.wav\n", false},
                          {"sound(\"bad.wav\", 1);", "[sound] bad.wav wait\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        sandbox.write("disc/ventrix.cfg", c.script);
        const auto start = std::chrono::steady_clock::now();
        const RunResult result =
            sandbox.run({"--disc", (sandbox.work() / "disc").string(), "--answer", "0"}, kOffscreen);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result.out, c.transcript);
        if (c.waits)
            EXPECT_GE(took, std::chrono::milliseconds(900));
        else
            EXPECT_LT(took, std::chrono::seconds(10));
    }
}

// `select_dir` in windows: the answer typed into the edit field and OK, or
// Cancel for an empty answer; the same transcript as headless.
TEST(WindowedRun, SelectDirTakesTheTypedPathOrCancels) {
    for (const char* answer : {"C:\\Games\\Here\\", ""}) {
        SCOPED_TRACE(answer);
        const std::string script =
            "object string s; s.value = \"C:\\\";\n"
            "if (select_dir(s, $EMPTY) == 1) { message(s.value, \"chosen\"); }\n"
            "else { message(s.value, \"cancelled\"); }\n";
        VentrixSandbox windowedBox;
        windowedBox.write("disc/ventrix.cfg", script);
        const std::filesystem::path shots = windowedBox.root() / "shots";
        const RunResult windowed = windowedBox.run(
            {"--disc", (windowedBox.work() / "disc").string(), "--snapshot", shots.string(), "--answer", answer},
            kOffscreen);
        VentrixSandbox headlessBox;
        headlessBox.write("disc/ventrix.cfg", script);
        const RunResult headless =
            headlessBox.run({"--disc", (headlessBox.work() / "disc").string(), "--headless", "--answer", answer});
        EXPECT_EQ(windowed.out, headless.out);
        EXPECT_EQ(windowed.out, std::string("[select_dir] C:\\\n[box] ") +
                                    (*answer != '\0' ? std::string("chosen\n") + answer : "cancelled\nC:\\") + "\n");
        EXPECT_TRUE(std::filesystem::exists(shots / "001-select_dir.png"));
    }
}

TEST(WindowedRun, WithoutADisplaySaysSoAndStops) {
    VentrixSandbox sandbox;
    const RunResult result =
        sandbox.run({"--disc", KELVRA_DEMO_DISC}, {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
}

TEST(WindowedRun, HelpAndVersionPrintAndSucceed) {
    VentrixSandbox sandbox;
    const RunResult help = sandbox.run({"--help"}, {"QT_QPA_PLATFORM=", "DISPLAY="});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: VENTRIX.EXE", 0), 0u);
    const RunResult version = sandbox.run({"--version"}, {"QT_QPA_PLATFORM=", "DISPLAY="});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "Ventrix Version 2.19\n");
}

}  // namespace
}  // namespace kelvra::ventrix::frontend::qt::test
