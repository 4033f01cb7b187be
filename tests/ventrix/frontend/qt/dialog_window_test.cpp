// The dialog window's input under the offscreen platform, driven through
// QTest's window input as a user would: a click, Enter on the focused
// button, Escape doing nothing, the system close, the countdown with and
// without mouse movement, actions inside the window with display(n), and
// refresh after the art and caption change; the dialog font's sizes.
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "tests/ventrix/frontend/qt/test_bitmaps.h"
#include "tests/ventrix/frontend/windows/window_fixture.h"
#include "ventrix/frontend/qt/dialog_font.h"
#include "ventrix/frontend/qt/dialog_window.h"
#include "ventrix/frontend/qt/qt_windows.h"
#include "ventrix/frontend/qt/snapshots.h"

namespace kelvra::ventrix::frontend::qt::test {
namespace {

class DialogWindowTest : public ::testing::Test {
protected:
    DialogWindowTest() {
        fx.platform.backend = &backend;
        fx.writeFile("back.bmp", makeBmp24(200, 150, backdropPixel));
        fx.writeFile("small.bmp", makeBmp24(100, 80, backdropPixel));
        fx.writeFile("art.bmp", makeBmp24(40, 20, [](int, int) { return Rgb{250, 10, 10}; }));
    }

    // The open dialog window, once it is up.
    static DialogWindow* openWindow() { return dynamic_cast<DialogWindow*>(QApplication::activeModalWidget()); }

    // Runs `script`; `steps` run one after another, `gapMs` apart, from
    // 200 ms after the start, each while a dialog is open. A watchdog closes
    // whatever is still open after 15 s.
    std::string run(const std::string& script, std::vector<std::function<void(DialogWindow&)>> steps,
                    int gapMs = 100) {
        int delay = 200;
        for (auto& step : steps) {
            QTimer::singleShot(delay, [step] {
                if (DialogWindow* w = openWindow()) step(*w);
            });
            delay += gapMs;
        }
        QTimer::singleShot(15000, [] {
            if (DialogWindow* w = openWindow()) w->QWidget::close();
        });
        return fx.run(script);
    }

    static void click(DialogWindow& w, int id) {
        QAbstractButton* b = w.button(id);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, b->mapTo(&w, b->rect().center()));
    }

    windows::test::WindowFixture fx;
    Snapshots shots{std::nullopt};
    QtWindows backend{nullptr, shots};
};

const char* kTwoButtons =
    "object dialog d; object button a, b;\n"
    "d.backdrop = \"back.bmp\"; d.timeout = 0; a.art = \"art.bmp\"; b.art = \"art.bmp\";\n"
    "d:add_buttons(a, b);\n";

TEST_F(DialogWindowTest, ClickEndsWithTheButtonsId) {
    const std::string out = run(std::string(kTwoButtons) + "note(d:display());", {[](DialogWindow& w) { click(w, 301); }});
    EXPECT_EQ(out, "[note] 301\n");
}

TEST_F(DialogWindowTest, EnterChoosesTheFocusedButtonAndEscapeDoesNothing) {
    const std::string out = run(std::string(kTwoButtons) + "note(d:display());",
                                {[](DialogWindow& w) { QTest::keyClick(w.windowHandle(), Qt::Key_Escape); },
                                 [](DialogWindow& w) { QTest::keyClick(w.windowHandle(), Qt::Key_Return); }});
    EXPECT_EQ(out, "[note] 300\n");
}

TEST_F(DialogWindowTest, SystemCloseEndsWithTwo) {
    const std::string out = run(std::string(kTwoButtons) + "note(d:display());",
                                {[](DialogWindow& w) { w.windowHandle()->close(); }});
    EXPECT_EQ(out, "[note] 2\n");
}

TEST_F(DialogWindowTest, StayOpenRunsActionsInsideTheWindow) {
    const std::string out = run(std::string(kTwoButtons) + "a.action = { note(7); };\nnote(d:display(1));",
                                {[](DialogWindow& w) { click(w, 300); }, [](DialogWindow& w) { click(w, 300); },
                                 [](DialogWindow& w) { w.windowHandle()->close(); }});
    EXPECT_EQ(out, "[note] 7\n[note] 7\n[note] 2\n");
}

TEST_F(DialogWindowTest, RefreshShowsNewArtAndCaption) {
    QSize before, after;
    QString title;
    const std::string out = run(std::string(kTwoButtons) +
                                    "d.caption = \"First\";\n"
                                    "a.action = { d.backdrop = \"small.bmp\"; d.caption = \"Second\"; d:refresh(); };\n"
                                    "note(d:display(1));",
                                {[&](DialogWindow& w) { before = w.client().size(); },
                                 [](DialogWindow& w) { click(w, 300); },
                                 [&](DialogWindow& w) {
                                     after = w.client().size();
                                     title = w.windowTitle();
                                     w.windowHandle()->close();
                                 }});
    EXPECT_EQ(out, "[note] 2\n");
    EXPECT_EQ(before, QSize(204, 154));
    EXPECT_EQ(after, QSize(104, 84));
    EXPECT_EQ(title, QString("Second"));
}

TEST_F(DialogWindowTest, CountdownExpiresWithoutMovementAndMovementResetsIt) {
    const std::string script = std::string(kTwoButtons) + "d.timeout = 1;\nnote(d:display());";
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(script, {}), "[note] 400\n");
    const qint64 idle = clock.elapsed();
    EXPECT_GE(idle, 1900);

    // Moving the mouse every 400 ms for 2.8 s keeps it open past its idle end.
    std::vector<std::function<void(DialogWindow&)>> moves;
    for (int i = 0; i < 7; ++i)
        moves.push_back([i](DialogWindow& w) { QTest::mouseMove(w.windowHandle(), QPoint(20 + i * 5, 30)); });
    clock.restart();
    EXPECT_EQ(run(script, moves, 400), "[note] 400\n[note] 400\n");
    EXPECT_GE(clock.elapsed(), idle + 1500);
}

// The bitmap dialog font has strikes of 13, 16 and 20 pixel cells: each
// height takes its own strike or the nearest one, and draws taller with it.
TEST(DialogFont, HeightsPickTheirStrikeOrTheNearest) {
    ASSERT_TRUE(loadDialogFont());
    struct Case {
        std::int32_t height;  // negative: character height; positive: cell height
        int cell;
    };
    const Case cases[] = {{-11, 13}, {-13, 16}, {-16, 20}, {-14, 16}, {-8, 13}, {-40, 20}, {16, 16}, {19, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(QFontMetrics(dialogFontOfHeight(c.height)).height(), c.cell);
    }
    // Ink of a capital letter in each strike.
    int last = 0;
    for (std::int32_t height : {-11, -13, -16}) {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(dialogFontOfHeight(height));
        painter.setPen(Qt::black);
        painter.drawText(5, 30, QStringLiteral("H"));
        painter.end();
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_GT(bottom - top + 1, last) << height;
        last = bottom - top + 1;
    }
}

}  // namespace
}  // namespace kelvra::ventrix::frontend::qt::test
