// Answers the message boxes a test opens: the code behind box_answerer.h.
#include "tests/ludex/box_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "ludex/message_box.h"
#include "tests/support/qt_test_environment.h"

namespace kelvra::ludex::test {

namespace {
// Polls every 10 ms; the watchdog acts 20 s after a box is first seen.
constexpr int kPollMilliseconds = 10;
constexpr qint64 kWatchdogMilliseconds = 20000;

// The test program's one QApplication, with the dialogs' font.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(
    new kelvra::test::QtTestEnvironment("ludex_gui_test", [] { useDialogFont(); }));
}  // namespace

BoxAnswerer::BoxAnswerer() {
    // The timer runs in the event loop, which the code under test keeps running inside the box's
    // exec(), so polling goes on while the box is open.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start(kPollMilliseconds);
}

void BoxAnswerer::poll() {
    // Only the active modal widget is looked at, and only when it is a QMessageBox.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Waits until the box has an exposed window, so the mouse click goes to a window that is
    // shown.
    if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
    // Each new box is recorded once; m_current keeps it across polls, and QPointer clears it if
    // the box is deleted.
    if (box != m_current) {
        m_current = box;
        m_sinceShown.start();
        SeenBox seen{box->windowTitle(), box->text(), {}, box->icon(), false};
        for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
        m_seen.push_back(seen);
    }
    // Presses OK or, failing that, the first button; a box without buttons is left alone.
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    if (!ok && !box->buttons().isEmpty()) ok = box->buttons().front();
    if (!ok) return;
    // Every poll clicks again until the box closes; after the watchdog time, click() presses the
    // button directly and the record is marked.
    if (m_sinceShown.elapsed() > kWatchdogMilliseconds) {
        m_seen.back().watchdogFired = true;
        ok->click();
        return;
    }
    // Clicks the middle of the button, given in the box's coordinates.
    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier, ok->mapTo(box, ok->rect().center()));
}

}  // namespace kelvra::ludex::test
