// The slide-show window: borderless, full screen or centred, the current
// image (doubled when asked) on black, the next one each `delay` seconds;
// a key or a click ends it as aborted. The SlideSession decides; this shows.
#pragma once

#include <QDialog>
#include <QImage>
#include <QTimer>

#include "ventrix/frontend/windows/layout.h"
#include "ventrix/frontend/windows/media_session.h"

namespace ventrix::qt {

class SlideWindow final : public QDialog {
public:
    SlideWindow(windows::SlideSession& session, windows::Size screen);

    // The user's key press or click.
    void keyPressed();
    // A scripted run lets the show run to its end without waiting for a
    // person: one pass (a looped show stops looping), and a show without a
    // timer steps through its images at once.
    void runToEnd();
    void reject() override { keyPressed(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showCurrent();
    void finishIfEnded();

    windows::SlideSession& m_session;
    windows::Size m_screen;
    QImage m_image;
    QRect m_picture;
    QTimer m_timer;
};

}  // namespace ventrix::qt
