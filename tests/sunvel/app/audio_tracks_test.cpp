// The audio tracks dialog over the demo movie: attach a WAV to branch 0 with
// the file dialog, apply it, detach it again; Cancel changes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "sunvel/app/audio_tracks_dialog.h"
#include "sunvel/app/main_dialog.h"
#include "sunvel/player/track_stream_handler.h"
#include "tests/sunvel/app/step_driver.h"
#include "tests/support/file_dialog_answer.h"

namespace kelvra::sunvel::app {
namespace {

// One second of 22,050 Hz mono 8-bit silence.
void writeWave(const QString& path) {
    // The buffer starts filled with 128, the midpoint of unsigned 8-bit PCM, so every sample is
    // silence. Its size is the 44-byte header plus 22,050 one-byte samples, which is one second at
    // 22,050 Hz mono.
    std::vector<std::uint8_t> w(44 + 22050, 128);
    const char* tags[] = {"RIFF", "WAVE", "fmt ", "data"};
    const std::size_t at[] = {0, 8, 12, 36};
    // The four chunk tags sit at their fixed offsets in a canonical 44-byte WAV header: "RIFF" at
    // 0, "WAVE" at 8, "fmt " at 12 and "data" at 36.
    for (int i = 0; i < 4; ++i) std::copy(tags[i], tags[i] + 4, w.begin() + std::ptrdiff_t(at[i]));
    // Writes a 32-bit value little-endian, low byte first, as RIFF requires.
    auto u32 = [&](std::size_t pos, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) w[pos + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    // The RIFF size excludes the 8-byte "RIFF" tag and size field: 22,094 - 8 = 22,086.
    u32(4, std::uint32_t(w.size() - 8));
    // The fields are, in order: the fmt chunk size (16), the format tag 1 (PCM) with 1 channel,
    // the sample rate, the byte rate (rate × 1 byte), the block alignment 1 with 8 bits per
    // sample, and the data size.
    u32(16, 16);
    u32(20, 0x00010001);
    u32(24, 22050);
    u32(28, 22050);
    u32(32, 0x00080001);
    u32(40, 22050);
    std::ofstream(path.toStdString(), std::ios::binary).write(reinterpret_cast<const char*>(w.data()), std::streamsize(w.size()));
}

// OK with the mouse, which takes the focus from the list as a click does.
void clickOk(AudioTracksDialog* d) {
    // If several buttons read "OK", the last one found is used.
    QPushButton* ok = nullptr;
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == "OK") ok = b;
    // The click goes through the dialog's window at the button's centre in dialog coordinates, so
    // it arrives as a real mouse press rather than a direct click() call.
    QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, ok->mapTo(d, ok->rect().center()));
}

// Returns null while no modal window is active or while the active one is another kind, such as
// the file dialog.
AudioTracksDialog* tracksDialog() { return qobject_cast<AudioTracksDialog*>(QApplication::activeModalWidget()); }

TEST(AudioTracks, AttachAppliesOnOkAndDetachTakesItAway) {
    QTemporaryDir dir;
    const QString wave = dir.filePath("track.wav");
    writeWave(wave);
    MainDialog dialog(nullptr);
    player::Player& p = dialog.player();
    // Demo mode is turned off before applySettings, because in demo mode the depth comes from the
    // screen rather than from the record.
    p.c.bDemo = false;
    dialog.applySettings(player::SettingsRecord{});
    dialog.show();
    // The main loop opens the movie named here without any other action; the first step only waits
    // for it to be open.
    p.c.szMovieFile = KELVRA_DEMO_MOVIE;
    // The command is queued so that the step's action returns first. The dialog it opens then runs
    // its own loop, and the driver, no longer busy, keeps polling the later steps from inside that
    // loop.
    auto openTracks = [&] { QTimer::singleShot(0, &dialog, [&] { dialog.runCommand(player::kIdAttachWave); }); };
    // Setting bQuit is what makes mainLoop return, both after the last step and when the watchdog
    // fires.
    test::StepDriver driver([&] { p.c.bQuit = true; });
    driver.add("movie open", [&] { return p.movieOpen() && p.c.bPaused && !p.c.bStep; }, openTracks);
    driver.add("dialog shown", [] { return tracksDialog() != nullptr; }, [&] {
        AudioTracksDialog* d = tracksDialog();
        // The list holds one row per branch of the movie.
        EXPECT_EQ(d->list()->count(), int(p.handler()->nBranches));
        // Even with no track attached, the label keeps its padded width.
        EXPECT_EQ(d->trackText()->text(), "WAV: <none>                            ");
        EXPECT_TRUE(d->framesText()->text().startsWith("Branch 0 has "));
        EXPECT_FALSE(d->detachButton()->isEnabled());
        // The attach click is queued for the same reason as openTracks: it opens a modal file
        // dialog.
        QTimer::singleShot(0, d, [d] { d->attachButton()->click(); });
    });
    driver.add("choose the WAV", [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
               [&] {
                   auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                   kelvra::test::chooseFile(files, wave);
               });
    // Detach becomes enabled only once a WAV is attached to the selected branch, which shows that
    // the file dialog's answer has been taken.
    driver.add("attached in the working copy", [] { return tracksDialog() && tracksDialog()->detachButton()->isEnabled(); },
               [&] {
                   AudioTracksDialog* d = tracksDialog();
                   EXPECT_EQ(d->trackText()->text().trimmed(), "track.wav");
                   // The name is padded with spaces out to 79 characters, as trimmed() on the line
                   // above shows.
                   EXPECT_EQ(d->trackText()->text().size(), 79);
                   // The dialog edits a working copy; the player's track table changes only on OK.
                   EXPECT_TRUE(p.trackTable[0].empty()) << "nothing applied before OK";
                   QTimer::singleShot(0, d, [d] { clickOk(d); });
               });
    // The dialog has closed, so OK has applied the working copy.
    driver.add("applied", [] { return tracksDialog() == nullptr; }, [&] {
        // Branch 0's entry holds the full path of the WAV that was chosen.
        EXPECT_EQ(p.trackTable[0], wave.toStdString());
        ASSERT_NE(p.trackHandler(), nullptr);
        EXPECT_NE(p.trackHandler()->track(0), nullptr);
        // The dialog is reopened to check that detaching can be cancelled.
        openTracks();
    });
    driver.add("dialog again", [] { return tracksDialog() != nullptr; }, [&] {
        AudioTracksDialog* d = tracksDialog();
        EXPECT_TRUE(d->detachButton()->isEnabled());
        // Detach clears the label at once, inside the dialog.
        d->detachButton()->click();
        EXPECT_EQ(d->trackText()->text(), "WAV: <none>                            ");
        // After this reject, the next step shows branch 0 still has its track.
        d->reject();  // Cancel: nothing changes
    });
    driver.add("cancelled", [] { return tracksDialog() == nullptr; }, [&] {
        EXPECT_NE(p.trackHandler()->track(0), nullptr);
        openTracks();
    });
    driver.add("dialog a third time", [] { return tracksDialog() != nullptr; }, [&] {
        AudioTracksDialog* d = tracksDialog();
        // This time the detach is confirmed with OK, which removes the track from both the table
        // and the handler.
        d->detachButton()->click();
        QTimer::singleShot(0, d, [d] { clickOk(d); });
    });
    driver.add("detached", [] { return tracksDialog() == nullptr; }, [&] {
        EXPECT_TRUE(p.trackTable[0].empty());
        EXPECT_EQ(p.trackHandler()->track(0), nullptr);
    });
    // start only arms the poll timer. The steps then run from the events that mainLoop processes,
    // and mainLoop returns once the finish action sets bQuit.
    driver.start();
    p.mainLoop();
    // completed() is false only when the watchdog ended the run; stuckAt names the step whose
    // condition never held.
    EXPECT_TRUE(driver.completed()) << "stuck at: " << driver.stuckAt();
}

}  // namespace
}  // namespace kelvra::sunvel::app
