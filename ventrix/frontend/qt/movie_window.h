// The movie window: borderless, full screen with the movie centred or
// centred on the screen at the movie's size, black around the picture. Qel
// movies play through the movie library, other AVIs through the foreign-movie
// player; play lists advance and loops restart as the MovieSession decides.
// Any key or mouse button ends it as aborted; a movie that cannot be played
// ends it as failed.
#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QTimer>

#include "ventrix/frontend/qt/media_window.h"

namespace kelvra::ventrix::frontend::qt {

class ForeignMovie;
class QelMovie;

class MovieWindow final : public MediaWindow {
public:
    MovieWindow(windows::MovieSession& session, windows::Size screen);
    ~MovieWindow() override;

    // Called once, after the first frame has been painted.
    void onFirstFrame(std::function<void()> callback) { m_firstFrame = std::move(callback); }

private:
    void startMovie();
    void nextFrame();
    void shown();
    void movieEnded();
    void movieFailed();
    void place(QSize own);
    void stopPlaying();
    void stopShowing() override { stopPlaying(); }
    const QImage* picture() const override;
    void reportFrames();

    windows::MovieSession& m_session;
    windows::Size m_screen;
    std::unique_ptr<QelMovie> m_qel;
    std::unique_ptr<ForeignMovie> m_foreign;
    QImage m_foreignPicture;
    QTimer m_frames;
    bool m_anyShown = false;
    // Frames drawn and frames decoded late without drawing, for
    // KELVRA_MOVIE_STATS (the movie benchmark reads them).
    long m_drawn = 0;
    long m_late = 0;
    std::function<void()> m_firstFrame;
};

}  // namespace kelvra::ventrix::frontend::qt
