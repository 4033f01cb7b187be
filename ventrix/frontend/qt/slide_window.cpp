// Slides on screen.
#include "ventrix/frontend/qt/slide_window.h"

#include <QKeyEvent>
#include <QPainter>

#include "ventrix/frontend/qt/bitmap_image.h"

namespace ventrix::qt {

SlideWindow::SlideWindow(windows::SlideSession& session, windows::Size screen)
    : m_session(session), m_screen(screen) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setWindowTitle(QString::fromLatin1(session.caption().c_str()));
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_session.timerTick()) showCurrent();
        finishIfEnded();
    });
    if (session.timerInterval() > 0) {
        m_timer.setInterval(static_cast<int>(std::min<std::int64_t>(session.timerInterval(), 0x7fffffff)));
        m_timer.start();
    }
    showCurrent();
}

void SlideWindow::runToEnd() {
    m_session.stopLooping();
    if (m_timer.isActive()) return;
    m_timer.setInterval(0);
    m_timer.start();
}

void SlideWindow::showCurrent() {
    const windows::MediaPlacement place = m_session.placement(m_screen);
    setGeometry(place.window.origin.x, place.window.origin.y, place.window.size.w, place.window.size.h);
    setFixedSize(place.window.size.w, place.window.size.h);
    m_picture = QRect(place.picture.origin.x, place.picture.origin.y, place.picture.size.w, place.picture.size.h);
    m_image = m_session.currentImage() != nullptr ? toImage(*m_session.currentImage()) : QImage();
    update();
}

void SlideWindow::finishIfEnded() {
    if (!m_session.ended()) return;
    m_timer.stop();
    done(static_cast<int>(m_session.value()));
}

void SlideWindow::keyPressed() {
    m_session.userInput();
    finishIfEnded();
}

void SlideWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_image.isNull()) painter.drawImage(m_picture, m_image);
}

void SlideWindow::keyPressEvent(QKeyEvent*) { keyPressed(); }
void SlideWindow::mousePressEvent(QMouseEvent*) { keyPressed(); }

}  // namespace ventrix::qt
