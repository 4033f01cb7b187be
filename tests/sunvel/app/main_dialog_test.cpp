// The main dialog before any movie: every control in its initial state, the
// menus from the settings record, and the record captured back from them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QRadioButton>
#include <QSlider>

#include "sunvel/app/main_dialog.h"

namespace kelvra::sunvel::app {
namespace {

// With a default record and demo mode off, the test checks every control a user sees before any
// movie is open.
TEST(MainDialog, StartsWithTheControlsOfAnIdlePlayer) {
    MainDialog dialog(nullptr);
    dialog.player().c.bDemo = false;
    dialog.applySettings(player::SettingsRecord{});
    EXPECT_EQ(dialog.windowTitle(), "Sunvel Movie Player");
    // The transport controls stay disabled until a movie is open.
    for (int id : {player::kIdPlay, player::kIdStep, player::kIdBack, player::kIdForward}) EXPECT_FALSE(dialog.control(id)->isEnabled()) << id;
    EXPECT_TRUE(dialog.control(player::kIdFullScreen)->isEnabled());
    // The Close and attach-WAV menu items need an open movie as well.
    for (int id : {player::kIdClose, player::kIdAttachWave}) EXPECT_FALSE(dialog.menuItem(id)->isEnabled()) << id;
    // This is the item the playback test triggers as File > Open; it must work with no movie open.
    EXPECT_TRUE(dialog.menuItem(40002)->isEnabled());
    // A default record selects radio 1005. The next test shows that colorDepth 2 selects 1006 and
    // a 24-bit frame buffer.
    EXPECT_TRUE(static_cast<QRadioButton*>(dialog.control(1005))->isChecked());
    EXPECT_TRUE(dialog.menuItem(40006)->isChecked());
    EXPECT_FALSE(dialog.menuItem(40007)->isChecked());
    EXPECT_FALSE(dialog.menuItem(40025)->isChecked());
    // Saturation runs over 0 to 255 and starts at full. Brightness runs over 32 to 128 and starts
    // at 64, which the playback test uses as the setting that leaves the picture unchanged.
    auto* saturation = static_cast<QSlider*>(dialog.control(1007));
    auto* brightness = static_cast<QSlider*>(dialog.control(1008));
    EXPECT_EQ(saturation->minimum(), 0);
    EXPECT_EQ(saturation->maximum(), 255);
    EXPECT_EQ(saturation->value(), 255);
    EXPECT_EQ(brightness->minimum(), 32);
    EXPECT_EQ(brightness->maximum(), 128);
    EXPECT_EQ(brightness->value(), 64);
    EXPECT_EQ(static_cast<QSlider*>(dialog.control(player::kIdPosition))->pageStep(), 15);
    // The frame buffer has a 320 × 240 size even before any movie sets one.
    EXPECT_EQ(dialog.player().dib.width(), 320);
    EXPECT_EQ(dialog.player().dib.height(), 240);
}

// A record with non-default values must reach both the menus and the player, and must come back
// unchanged through captureSettings.
TEST(MainDialog, MenusFollowTheRecordAndAreCapturedBack) {
    MainDialog dialog(nullptr);
    dialog.player().c.bDemo = false;
    player::SettingsRecord r;
    r.dialogLeft = 40;
    r.dialogTop = 30;
    // format565 checked moves the check from 40006 to 40007.
    r.format565 = player::kMenuChecked;
    r.colorDepth = 2;
    r.fastDecompression = player::kMenuChecked;
    // editorShow 1 both checks 40025 and sets bSubtitles.
    r.editorShow = 1;
    dialog.applySettings(r);
    EXPECT_TRUE(dialog.menuItem(40007)->isChecked());
    EXPECT_FALSE(dialog.menuItem(40006)->isChecked());
    EXPECT_TRUE(dialog.menuItem(40008)->isChecked());
    EXPECT_TRUE(dialog.menuItem(40025)->isChecked());
    EXPECT_TRUE(static_cast<QRadioButton*>(dialog.control(1006))->isChecked());
    EXPECT_TRUE(dialog.player().c.bFastDecompression);
    EXPECT_TRUE(dialog.player().c.bSubtitles);
    EXPECT_EQ(dialog.player().dib.depth(), 24);
    // Toggling the format through the 5-5-5 item and back.
    dialog.runCommand(40006);
    EXPECT_EQ(dialog.player().masks.green, 0x03E0u);
    EXPECT_TRUE(dialog.menuItem(40006)->isChecked());
    // Running the same item again returns to 5-6-5, where green is bits 5 to 10 (0x07E0). The item
    // therefore toggles rather than selects.
    dialog.runCommand(40006);
    EXPECT_EQ(dialog.player().masks.green, 0x07E0u);
    // After the round trip, the captured record shows 5-6-5 again and keeps the window position
    // from the applied record.
    const player::SettingsRecord captured = dialog.captureSettings();
    EXPECT_EQ(captured.format565, player::kMenuChecked);
    EXPECT_EQ(captured.colorDepth, 2);
    EXPECT_EQ(captured.fastDecompression, player::kMenuChecked);
    EXPECT_EQ(captured.dialogLeft, 40);
    EXPECT_EQ(captured.dialogTop, 30);
}

// In demo mode, colorDepth 0 in the record leaves the player at 16 bits.
TEST(MainDialog, DemoModeTakesItsDepthFromTheScreen) {
    MainDialog dialog(nullptr);
    dialog.player().c.bDemo = true;
    player::SettingsRecord r;
    r.colorDepth = 0;
    dialog.applySettings(r);
    EXPECT_EQ(dialog.player().nColorDepth, 16);
}

}  // namespace
}  // namespace kelvra::sunvel::app
