// The movie and slide-show windows' common frame (see media_window.h).
#include "ventrix/frontend/qt/media_window.h"

#include <QKeyEvent>
#include <QPainter>

namespace kelvra::ventrix::frontend::qt {

// Frameless, so only the black background and the picture show. Modal, so the program's other
// windows take no input while it runs. The caption's bytes are read as Latin-1.
MediaWindow::MediaWindow(windows::MediaSession& session) : m_session(session) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setWindowTitle(QString::fromLatin1(session.caption().c_str()));
}

void MediaWindow::placeWindow(const windows::MediaPlacement& at) {
    setGeometry(at.window.origin.x, at.window.origin.y, at.window.size.w, at.window.size.h);
    setFixedSize(at.window.size.w, at.window.size.h);
    m_picture = QRect(at.picture.origin.x, at.picture.origin.y, at.picture.size.w, at.picture.size.h);
}

// Runs after each input or player event that may end the session. stopShowing comes before done,
// so nothing plays or ticks past the close. The session's value becomes exec's result.
void MediaWindow::finishIfEnded() {
    if (!m_session.ended()) return;
    stopShowing();
    done(static_cast<int>(m_session.value()));
}

void MediaWindow::keyPressed() {
    m_session.userInput();
    finishIfEnded();
}

void MediaWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage* shown = picture();
    // A null pointer or a null image leaves only the black fill, as before a movie's first frame.
    if (shown != nullptr && !shown->isNull()) painter.drawImage(m_picture, *shown);
}

void MediaWindow::keyPressEvent(QKeyEvent*) { keyPressed(); }
void MediaWindow::mousePressEvent(QMouseEvent*) { keyPressed(); }

}  // namespace kelvra::ventrix::frontend::qt
