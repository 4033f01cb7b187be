// Movies on screen.
#include "ventrix/frontend/qt/movie_window.h"

#include <cstdio>

#include "ventrix/frontend/app/app_services.h"
#include "ventrix/frontend/app/movie_check.h"
#include "ventrix/frontend/qt/foreign_movie.h"
#include "ventrix/frontend/qt/qel_movie.h"

namespace kelvra::ventrix::frontend::qt {

// The window is first placed for a 0×0 movie size, so it has a geometry before any movie opens.
// startMovie waits for a zero-delay timer, so the caller can still set onFirstFrame and call exec
// before the first movie opens.
MovieWindow::MovieWindow(windows::MovieSession& session, windows::Size screen)
    : MediaWindow(session), m_session(session), m_screen(screen) {
    // Each frame waits in the library's pacer until it is due; between frames
    // the event loop delivers input and paints.
    m_frames.setSingleShot(true);
    // Single shot with no delay: each frame is asked for once, and nextFrame rearms the timer only
    // after step returns, so timeouts never pile up.
    m_frames.setInterval(0);
    QObject::connect(&m_frames, &QTimer::timeout, this, [this] { nextFrame(); });
    place({0, 0});
    QTimer::singleShot(0, this, [this] { startMovie(); });
}

MovieWindow::~MovieWindow() { stopPlaying(); }

void MovieWindow::place(QSize own) {
    placeWindow(m_session.placement({own.width(), own.height()}, m_screen));
    activateWindow();
    raise();
    setFocus();
}

void MovieWindow::startMovie() {
    if (m_session.ended()) return;
    const std::string path = app::hostPath(m_session.name()).string();
    std::string why;
    // An empty name skips the Qel player. `why` keeps that player's reason for the error line in
    // case the other player fails too.
    m_qel = m_session.name().empty() ? nullptr : QelMovie::open(path, why);
    if (m_qel) {
        place(m_qel->size());
        update();
        m_frames.start();
        return;
    }
    // Only a RIFF AVI goes to the other player; anything else is no movie at all.
    std::string foreignWhy;
    // When the file is no RIFF AVI, foreignWhy stays empty and the line below prints the Qel
    // player's reason instead.
    if (app::movieOpens(m_session.name())) m_foreign = openForeignMovie(path, foreignWhy);
    if (!m_foreign) {
        // As with an error dialog switched off: the result says it, standard error says why.
        std::fprintf(stderr, "ventrix: cannot play %s: %s\n", m_session.name().c_str(),
                     (foreignWhy.empty() ? why : foreignWhy).c_str());
        movieFailed();
        return;
    }
    m_foreignPicture = QImage();
    // The first picture places the window at the movie's own size and is repainted at once. Later
    // pictures only schedule an update.
    m_foreign->onFrame = [this](const QImage& picture) {
        const bool first = m_foreignPicture.isNull();
        m_foreignPicture = picture;
        if (first) place(picture.size());
        shown();
    };
    // End and failure wait for the event loop because both reset m_foreign. Handling them inside
    // the player's own signal would destroy the player while it is still running.
    m_foreign->onEnded = [this] { QTimer::singleShot(0, this, [this] { movieEnded(); }); };
    m_foreign->onFailed = [this] { QTimer::singleShot(0, this, [this] { movieFailed(); }); };
    m_foreign->play();
}

void MovieWindow::nextFrame() {
    if (m_session.ended() || !m_qel) return;
    switch (m_qel->step()) {
        case QelMovie::Step::Shown:
            ++m_drawn;
            shown();
            break;
        case QelMovie::Step::Skipped: ++m_late; break;
        case QelMovie::Step::Ended: movieEnded(); return;
        case QelMovie::Step::Failed: movieFailed(); return;
    }
    // shown() may run the first-frame callback, which can end the session and reset m_qel. Both
    // are therefore checked again before the timer is rearmed.
    if (!m_session.ended() && m_qel) m_frames.start();
}

// The first frame is painted at once, so it is on screen before the first-frame callback saves its
// snapshot. Later frames only schedule an update of the picture area.
void MovieWindow::shown() {
    if (m_anyShown) {
        update(pictureRect());
        return;
    }
    m_anyShown = true;
    repaint();
    if (m_firstFrame) m_firstFrame();
}

void MovieWindow::movieEnded() {
    if (m_session.ended()) return;
    stopPlaying();
    // movieStopped says whether another movie follows, the next in the list or the same one
    // looping. If so, startMovie opens whatever name the session now gives.
    if (m_session.movieStopped())
        startMovie();
    else
        finishIfEnded();
}

void MovieWindow::movieFailed() {
    stopPlaying();
    m_session.movieFailed();
    finishIfEnded();
}

void MovieWindow::reportFrames() {
    // Counts are printed only when some frame was stepped and KELVRA_MOVIE_STATS is set. They are
    // then reset, so each movie in a play list reports its own.
    if (m_drawn + m_late > 0 && qEnvironmentVariableIsSet("KELVRA_MOVIE_STATS"))
        std::fprintf(stderr, "ventrix: movie %s: %ld frames drawn, %ld late\n", m_session.name().c_str(), m_drawn,
                     m_late);
    m_drawn = 0;
    m_late = 0;
}

void MovieWindow::stopPlaying() {
    reportFrames();
    m_frames.stop();
    m_qel.reset();
    // The callbacks are cleared before stop, so no frame, end or failure reaches this window while
    // the player is torn down.
    if (m_foreign) {
        m_foreign->onFrame = nullptr;
        m_foreign->onEnded = nullptr;
        m_foreign->onFailed = nullptr;
        m_foreign->stop();
        m_foreign.reset();
    }
}

const QImage* MovieWindow::picture() const {
    // The Qel movie's frame comes first. With only the other player, the picture is the last one
    // it delivered, which is a null image until the first arrives.
    return m_qel ? &m_qel->frame() : m_foreign ? &m_foreignPicture : nullptr;
}

}  // namespace kelvra::ventrix::frontend::qt
