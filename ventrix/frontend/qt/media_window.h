// What the movie and slide-show windows share: a borderless modal dialog
// captioned by its session, black with the picture where the session places
// it, and any key or mouse button (or Escape) ending it as aborted.
#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>

#include "ventrix/frontend/windows/layout.h"
#include "ventrix/frontend/windows/media_session.h"

namespace kelvra::ventrix::frontend::qt {

class MediaWindow : public QDialog {
public:
    // The user's key press or click.
    void keyPressed();
    void reject() override { keyPressed(); }

protected:
    explicit MediaWindow(windows::MediaSession& session);

    // Moves and sizes the window and the picture as placed.
    void placeWindow(const windows::MediaPlacement& at);
    const QRect& pictureRect() const { return m_picture; }
    // Once the session has ended: stops showing and closes with its value.
    void finishIfEnded();

    // What plays or ticks stops, before the window closes.
    virtual void stopShowing() = 0;
    // The picture now; null or a null image when there is none.
    virtual const QImage* picture() const = 0;

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    windows::MediaSession& m_session;
    QRect m_picture;
};

}  // namespace kelvra::ventrix::frontend::qt
