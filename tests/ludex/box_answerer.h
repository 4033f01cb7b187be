// Answers the message boxes a test opens. Created before the code under test
// calls exec(), its timer waits for a box to be shown, records what the box
// says, and presses its OK button with a mouse click on the box's window. A
// watchdog presses the button anyway if the click does not close the box,
// so a failing test cannot hang.
#pragma once

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <vector>

namespace kelvra::ludex::test {

struct SeenBox {
    QString caption;
    QString text;
    QStringList buttons;  // the buttons' texts
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool watchdogFired = false;
};

class BoxAnswerer {
public:
    BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    const std::vector<SeenBox>& seen() const { return m_seen; }

private:
    void poll();

    QTimer m_timer;
    QElapsedTimer m_sinceShown;
    QPointer<QMessageBox> m_current;
    std::vector<SeenBox> m_seen;
};

}  // namespace kelvra::ludex::test
