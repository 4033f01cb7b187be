// The slide-show window: borderless, full screen or centred, the current
// image (doubled when asked) on black, the next one each `delay` seconds;
// a key or a click ends it as aborted. The SlideSession decides; this shows.
#pragma once

#include <QImage>
#include <QTimer>

#include "ventrix/frontend/qt/media_window.h"

namespace kelvra::ventrix::frontend::qt {

class SlideWindow final : public MediaWindow {
public:
    SlideWindow(windows::SlideSession& session, windows::Size screen);

    // A scripted run lets the show run to its end without waiting for a
    // person: one pass (a looped show stops looping), and a show without a
    // timer steps through its images at once.
    void runToEnd();

private:
    void showCurrent();
    void stopShowing() override { m_timer.stop(); }
    const QImage* picture() const override { return &m_image; }

    windows::SlideSession& m_session;
    windows::Size m_screen;
    QImage m_image;
    QTimer m_timer;
};

}  // namespace kelvra::ventrix::frontend::qt
