// The player's windows with the demo movie under the offscreen platform:
// File > Open, the first frame paused, Play, Step, a seek from the position
// trackbar, full screen on and off, depth switches and brightness keeping
// the picture, Close; and demo mode, which plays full screen and ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include "sunvel/app/main_dialog.h"
#include "sunvel/app/video_window.h"
#include "tests/sunvel/app/step_driver.h"
#include "tests/support/file_dialog_answer.h"

namespace kelvra::sunvel::app {
namespace {

// Clicks at the control's centre through the dialog's window, so the press passes through Qt's
// normal mouse handling.
void click(MainDialog& dialog, int id) {
    QWidget* w = dialog.control(id);
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, w->mapTo(&dialog, w->rect().center()));
}

bool hasPicture(const QImage& image) {
    if (image.isNull()) return false;
    // Converting first makes 16- and 24-bit frames compare alike. The mask drops the alpha byte,
    // so only a non-black pixel counts.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if ((rgb.pixel(x, y) & 0xFFFFFF) != 0) return true;
    return false;
}

// Mean brightness of the picture, to see the brightness curve act.
double meanLevel(const QImage& image) {
    // On a grey image qGray returns the grey level itself, so the sum divided by the pixel count
    // is the mean level from 0 to 255.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) sum += qGray(grey.pixel(x, y));
    return sum / (grey.width() * grey.height());
}

TEST(PlaybackWindow, InteractiveOpensTheDemoMovieFromFileOpenAndPlaysIt) {
    MainDialog dialog(nullptr);
    player::Player& p = dialog.player();
    p.c.bDemo = false;
    dialog.applySettings(player::SettingsRecord{});
    dialog.show();
    // These values are shared between steps: the slider position before the second Step, the mean
    // level at 24 bits, and the 16-bit picture before the depth switch.
    int stepFrom = -1;
    double level = 0;
    QImage before;
    test::StepDriver driver([&] { p.c.bQuit = true; });
    // The condition always holds, so this step runs on the first poll. The trigger is queued so
    // that the file dialog's modal loop runs after the action has returned.
    driver.add("File > Open", [] { return true; },
               [&] { QTimer::singleShot(0, &dialog, [&] { dialog.menuItem(40002)->trigger(); }); });
    driver.add("choose the demo movie",
               [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
               [] {
                   auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                   kelvra::test::chooseFile(files, QStringLiteral(KELVRA_DEMO_MOVIE));
               });
    // The movie opens paused on its first frame, with the video window shown and the position at
    // 0.
    driver.add("first frame shown, paused",
               [&] { return p.movieOpen() && dialog.videoWindow().isVisible() && p.c.bPaused && !p.c.bStep; },
               [&] {
                   EXPECT_TRUE(dialog.control(player::kIdPlay)->isEnabled());
                   EXPECT_TRUE(dialog.control(player::kIdStep)->isEnabled());
                   EXPECT_TRUE(dialog.menuItem(player::kIdClose)->isEnabled());
                   EXPECT_TRUE(dialog.menuItem(player::kIdAttachWave)->isEnabled());
                   EXPECT_EQ(static_cast<QSlider*>(dialog.control(player::kIdPosition))->value(), 0);
                   EXPECT_TRUE(hasPicture(dialog.videoWindow().frameImage()));
                   // Play clears bPaused at once and disables itself.
                   click(dialog, player::kIdPlay);
                   EXPECT_FALSE(p.c.bPaused);
                   EXPECT_FALSE(dialog.control(player::kIdPlay)->isEnabled());
               });
    // Once playback has reached frame 5, Step pauses it.
    driver.add("playing", [&] { return p.currentFrame() >= 5; }, [&] { click(dialog, player::kIdStep); });
    driver.add("paused by Step", [&] { return p.c.bPaused && !p.c.bStep; }, [&] {
        // While paused, each Step should move the position trackbar by exactly one frame.
        stepFrom = static_cast<QSlider*>(dialog.control(player::kIdPosition))->value();
        click(dialog, player::kIdStep);
    });
    driver.add("one more frame", [&] { return p.c.bPaused && !p.c.bStep; }, [&] {
        EXPECT_EQ(static_cast<QSlider*>(dialog.control(player::kIdPosition))->value(), stepFrom + 1);
        // Moving the trackbar seeks. The next condition waits for bSeek to clear and for the
        // player to pause on frame 20 or later.
        static_cast<QSlider*>(dialog.control(player::kIdPosition))->setValue(20);
    });
    driver.add("sought frame 20", [&] { return !p.c.bSeek && p.c.bPaused && !p.c.bStep && p.currentFrame() >= 20; },
               [&] {
                   EXPECT_EQ(static_cast<QSlider*>(dialog.control(player::kIdPosition))->value(), 20);
                   before = dialog.videoWindow().frameImage();
                   // Radio 1006 switches the frame buffer to 24 bits, which the next condition
                   // waits for.
                   click(dialog, 1006);
               });
    driver.add("24 bits keep the picture", [&] { return p.dib.depth() == 24; }, [&] {
        const QImage after = dialog.videoWindow().frameImage();
        ASSERT_EQ(after.size(), before.size());
        // The same decoded picture through the other writer: every pixel within 5-bit rounding
        // (the engine tests compare the switch exactly).
        const QImage a = after.convertToFormat(QImage::Format_RGB32), b = before.convertToFormat(QImage::Format_RGB32);
        // far counts the pixels beyond the tolerance, and most keeps the largest difference for
        // the failure message.
        int far = 0, most = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb u = a.pixel(x, y), v = b.pixel(x, y);
                const int d = std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                        std::abs(qBlue(u) - qBlue(v))});
                most = std::max(most, d);
                if (d > 12) ++far;  // 5-bit channels, rounded
            }
        EXPECT_EQ(far, 0) << "largest difference " << most;
        // On a mismatch, both pictures are saved to the temporary folder so they can be inspected.
        if (far) {
            before.save(QDir::tempPath() + "/sunvel-depth-before.png");
            after.save(QDir::tempPath() + "/sunvel-depth-after.png");
        }
        level = meanLevel(after);
        // Brightness at the top of its range must raise the mean by more than 10 levels. Going
        // back to 64 must restore it to within half a level.
        static_cast<QSlider*>(dialog.control(1008))->setValue(128);
        EXPECT_GT(meanLevel(dialog.videoWindow().frameImage()), level + 10);
        static_cast<QSlider*>(dialog.control(1008))->setValue(64);
        EXPECT_NEAR(meanLevel(dialog.videoWindow().frameImage()), level, 0.5);
        // With saturation 0, red and blue must agree within 2, checked on every 7th row of the
        // middle column. Saturation is then restored so later steps see the usual picture.
        static_cast<QSlider*>(dialog.control(1007))->setValue(0);
        const QImage grey = dialog.videoWindow().frameImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < grey.height(); y += 7) {
            const QRgb c = grey.pixel(grey.width() / 2, y);
            EXPECT_LE(std::abs(qRed(c) - qBlue(c)), 2) << "saturation 0 gives grey";
        }
        static_cast<QSlider*>(dialog.control(1007))->setValue(255);
        click(dialog, player::kIdFullScreen);
    });
    // The check box, the player's flag and the video window must all agree that full screen is on.
    driver.add("full screen on", [&] { return p.c.bFullScreen && dialog.videoWindow().isFullScreen(); }, [&] {
        EXPECT_TRUE(static_cast<QCheckBox*>(dialog.control(player::kIdFullScreen))->isChecked());
        EXPECT_EQ(p.dib.depth(), 24) << "the frame buffer keeps its own format";
        // Escape pressed in the video window leaves full screen.
        QTest::keyClick(dialog.videoWindow().windowHandle(), Qt::Key_Escape);
    });
    // The condition also waits for bFullScreenToggle and bStep to clear, so the window has settled
    // before it is checked.
    driver.add("full screen off", [&] { return !p.c.bFullScreen && !p.c.bFullScreenToggle && !p.c.bStep; }, [&] {
        EXPECT_FALSE(dialog.videoWindow().isFullScreen());
        EXPECT_FALSE(static_cast<QCheckBox*>(dialog.control(player::kIdFullScreen))->isChecked());
        EXPECT_TRUE(hasPicture(dialog.videoWindow().frameImage()));
        dialog.videoWindow().grab().save(QDir::tempPath() + "/sunvel-gui-last-frame.png");
        // Closing the movie hides the video window and disables Play and Close again, as the next
        // step checks.
        dialog.menuItem(player::kIdClose)->trigger();
    });
    driver.add("closed", [&] { return !p.movieOpen(); }, [&] {
        EXPECT_FALSE(dialog.videoWindow().isVisible());
        EXPECT_FALSE(dialog.control(player::kIdPlay)->isEnabled());
        EXPECT_FALSE(dialog.menuItem(player::kIdClose)->isEnabled());
    });
    driver.start();
    p.mainLoop();
    EXPECT_TRUE(driver.completed()) << "stuck at: " << driver.stuckAt();
}

// Demo mode needs no steps: the main loop opens the movie itself, plays it full screen, and quits
// at its end.
TEST(PlaybackWindow, DemoModePlaysFullScreenAndEndsWithTheMovie) {
    MainDialog dialog(nullptr);
    player::Player& p = dialog.player();
    p.c.bDemo = true;
    dialog.applySettings(player::SettingsRecord{});
    dialog.videoWindow().setParent(nullptr, Qt::Window);
    // The run starts with a full-screen toggle already pending.
    p.c.bFullScreenToggle = true;
    p.c.szMovieFile = std::string(KELVRA_DEMO_MOVIE) + "      ";  // as "-demo" after the path leaves it
    bool sawFullScreen = false, sawPicture = false;
    QTimer watch;
    // The player's state is sampled every 20 ms while mainLoop runs, since the test only regains
    // control after the loop returns.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        sawFullScreen = sawFullScreen || (p.c.bFullScreen && dialog.videoWindow().isFullScreen());
        if (p.c.bFullScreen)
            for (std::uint16_t px : p.surface) sawPicture = sawPicture || px != 0;
    });
    watch.start(20);
    // This quit is a safety net only. The elapsed check below shows the movie's end stopped the
    // loop before it fired.
    QTimer::singleShot(30000, [&] { p.c.bQuit = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    p.mainLoop();
    EXPECT_LT(elapsed.elapsed(), 30000) << "the movie's end ends the demo";
    EXPECT_TRUE(p.c.bQuit);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(sawFullScreen);
    EXPECT_TRUE(sawPicture);
    EXPECT_FALSE(p.movieOpen());
}

}  // namespace
}  // namespace kelvra::sunvel::app
