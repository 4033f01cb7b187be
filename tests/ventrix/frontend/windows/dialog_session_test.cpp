// The dialog window's input handling: countdown, Enter and Escape, the close
// command, refresh, and what destroying the window leaves in the records.
#include <gtest/gtest.h>

#include "tests/ventrix/frontend/windows/window_fixture.h"
#include "ventrix/frontend/windows/dialog_display.h"
#include "ventrix/frontend/windows/dialog_session.h"
#include "ventrix/frontend/windows/window_services.h"

namespace kelvra::ventrix::frontend::windows::test {
namespace {

// Each test gets a dialog whose backdrop and two buttons' art are bitmaps written into the
// fixture's folder. first is added before second, and label is the only text.
class DialogSessionTest : public ::testing::Test {
protected:
    DialogSessionTest() {
        // 636 x 476 art plus two-pixel edges on each side gives the 640 x 480 client checked after
        // create. small.bmp gives 320 x 240 the same way.
        fx.writeBitmap("back.bmp", 636, 476);
        fx.writeBitmap("small.bmp", 316, 236);
        fx.writeBitmap("button.bmp", 96, 40);
        dialog.backdrop = script::textValue("back.bmp");
        first.art = second.art = script::textValue("button.bmp");
        ButtonRecord* buttons[] = {&first, &second};
        addButtons(dialog, buttons);
        TextRecord* texts[] = {&label};
        addTexts(dialog, texts);
    }

    // With stayOpen 1 a button command leaves the session running (see the close test). With 0,
    // the first chosen button ends it.
    DialogSession makeSession(std::int32_t stayOpen) {
        return DialogSession(dialog, stayOpen, WindowMetrics{}, resourceLoader(fx.platform));
    }

    WindowFixture fx;
    DialogRecord dialog;
    ButtonRecord first;
    ButtonRecord second;
    TextRecord label;
};

// Ticks count up to dialog.timeout plus one. The sixth tick after the last reset ends the session
// with kExpiredResult.
TEST_F(DialogSessionTest, CountdownEndsAfterTimeoutPlusOneTicks) {
    dialog.timeout = 5;
    DialogSession session = makeSession(0);
    ASSERT_TRUE(session.create());
    for (int tick = 0; tick < 5; ++tick) session.timerTick();
    // Mouse movement restarts the count, so the first five ticks do not carry over. Without the
    // reset, the sixth tick overall would already end the session.
    session.mouseMoved();
    for (int tick = 0; tick < 5; ++tick) session.timerTick();
    EXPECT_FALSE(session.ended());
    session.timerTick();
    EXPECT_TRUE(session.ended());
    EXPECT_EQ(session.value(), kExpiredResult);
}

// A zero timeout starts no timer, and ticks that arrive anyway are ignored.
TEST_F(DialogSessionTest, NoTimerWithoutTimeout) {
    dialog.timeout = 0;
    DialogSession session = makeSession(0);
    ASSERT_TRUE(session.create());
    EXPECT_FALSE(session.timerRunning());
    for (int tick = 0; tick < 100; ++tick) session.timerTick();
    EXPECT_FALSE(session.ended());
}

TEST_F(DialogSessionTest, EnterChoosesFocusedButtonAndEscapeNothing) {
    DialogSession session = makeSession(0);
    ASSERT_TRUE(session.create());
    session.command(2);  // Escape: the Cancel id
    EXPECT_FALSE(session.ended());
    // Enter arrives as kPhantomDefaultId with the focused control's id. second was added after
    // first, so its id is 301, and that becomes the value.
    session.command(kPhantomDefaultId, fieldNumber(second.id));
    EXPECT_TRUE(session.ended());
    EXPECT_EQ(session.value(), 301);
}

TEST_F(DialogSessionTest, CloseCommandEndsWithClosed) {
    DialogSession session = makeSession(1);
    ASSERT_TRUE(session.create());
    // 300 is first's id. With stayOpen 1 it keeps the window open, and only the system close ends
    // it.
    session.command(300);
    EXPECT_FALSE(session.ended());
    session.systemClose();
    EXPECT_EQ(session.value(), kClosedResult);
}

// Refresh rereads the backdrop, resizes the window, lays the buttons out again, recentres it, and
// stops the timer because timeout is now 0.
TEST_F(DialogSessionTest, RefreshReloadsArtworkAndStopsCountdown) {
    dialog.timeout = 3;
    DialogSession session = makeSession(0);
    ASSERT_TRUE(session.create());
    EXPECT_EQ(session.clientSize(), (Size{640, 480}));
    // A button's x is the client width less a 50-pixel margin and its 100-pixel control (96 pixels
    // of art plus edges).
    EXPECT_EQ(fieldNumber(first.x), 640 - 50 - 100);
    dialog.backdrop = script::textValue("small.bmp");
    dialog.timeout = 0;
    session.refresh();
    EXPECT_EQ(session.clientSize(), (Size{320, 240}));
    EXPECT_EQ(fieldNumber(first.x), 320 - 50 - 100);
    // Centred on the outer size: the 3-pixel modal frame around the client.
    EXPECT_EQ(session.windowOrigin(), (Point{157, 117}));
    EXPECT_EQ(session.clientOrigin(), (Point{160, 120}));
    EXPECT_FALSE(session.timerRunning());
}

// Leaving the scope destroys the session. That must clear the dialog's open flag, its session
// link, the text's control handle and the loaded bitmaps.
TEST_F(DialogSessionTest, DestroyingWindowClosesRecords) {
    {
        DialogSession session = makeSession(0);
        ASSERT_TRUE(session.create());
        EXPECT_EQ(openSession(dialog), &session);
        EXPECT_NE(label.control, 0);
        EXPECT_FALSE(first.bitmap.empty());
    }
    EXPECT_EQ(dialog.is_open, 0);
    EXPECT_EQ(openSession(dialog), nullptr);
    EXPECT_EQ(label.control, 0);
    EXPECT_TRUE(first.bitmap.empty());
    EXPECT_TRUE(dialog.backdrop_bitmap.empty());
}

TEST_F(DialogSessionTest, ButtonArtCheckedAfterBackdrop) {
    second.art = script::textValue("missing.bmp");
    DialogSession session = makeSession(0);
    // The backdrop exists, so creation gets past it and fails on second's missing art, which is
    // reported as a button failure.
    EXPECT_FALSE(session.create());
    EXPECT_EQ(session.artworkFailure(), ArtworkFailure::kButton);
    EXPECT_EQ(session.value(), kButtonArtFailedResult);
}

// A null record gives the fallback text instead of a text's content.
TEST(TooltipText, TextOrUnknownTool) {
    TextRecord text;
    text.text = script::textValue("Install the game");
    EXPECT_EQ(tooltipText(&text), "Install the game");
    EXPECT_EQ(tooltipText(nullptr), "Unknown tool");
}

}  // namespace
}  // namespace kelvra::ventrix::frontend::windows::test
