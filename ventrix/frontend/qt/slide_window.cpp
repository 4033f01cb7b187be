// Slides on screen.
#include "ventrix/frontend/qt/slide_window.h"

#include <algorithm>

#include "ventrix/frontend/qt/bitmap_image.h"

namespace kelvra::ventrix::frontend::qt {

// Without a positive interval no timer runs. showCurrent places the window and loads the current
// slide before exec.
SlideWindow::SlideWindow(windows::SlideSession& session, windows::Size screen)
    : MediaWindow(session), m_session(session), m_screen(screen) {
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_session.timerTick()) showCurrent();
        finishIfEnded();
    });
    if (session.timerInterval() > 0) {
        // Intervals above the largest int are clamped, so 3,000,000,000 becomes 2147483647.
        m_timer.setInterval(static_cast<int>(std::min<std::int64_t>(session.timerInterval(), 0x7fffffff)));
        m_timer.start();
    }
    showCurrent();
}

// When the timer already runs, stopping the loop is enough. Otherwise a zero-delay timer ticks the
// session through its slides until it ends.
void SlideWindow::runToEnd() {
    m_session.stopLooping();
    if (m_timer.isActive()) return;
    m_timer.setInterval(0);
    m_timer.start();
}

void SlideWindow::showCurrent() {
    placeWindow(m_session.placement(m_screen));
    // A slide with no image shows only black.
    m_image = m_session.currentImage() != nullptr ? toImage(*m_session.currentImage()) : QImage();
    update();
}

}  // namespace kelvra::ventrix::frontend::qt
