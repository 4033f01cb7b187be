// The video window (see video_window.h).
#include "sunvel/app/video_window.h"

#include <QCloseEvent>
#include <QPainter>

#include "sunvel/player/player.h"

namespace kelvra::sunvel::app {

VideoWindow::VideoWindow(player::Player& player, QWidget* owner)
    : QWidget(owner, Qt::Window), m_player(player) {
    setWindowTitle("Qel Movie Player");
    setCursor(Qt::CrossCursor);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    resize(320, 240);
}

// The QImage wraps the buffer's memory without copying; mirrored() returns a new image, so the
// result does not depend on the buffer afterwards.
QImage VideoWindow::frameImage() const {
    const player::FrameBuffer& dib = m_player.dib;
    if (!dib.exists()) return {};
    // With subtitles on, the view takes kBandRows more rows than the picture, so the subtitle
    // band's rows are part of the image.
    const int rows = dib.height() + (m_player.c.bSubtitles ? player::kBandRows : 0);
    QImage::Format format = QImage::Format_Indexed8;
    // A green mask of 0x07E0 marks the 5-6-5 layout; any other 16-bit mask is read as 5-5-5.
    if (dib.depth() == 16) format = m_player.masks.green == 0x07E0 ? QImage::Format_RGB16 : QImage::Format_RGB555;
    if (dib.depth() == 24) format = QImage::Format_BGR888;
    QImage view(dib.bits(), dib.width(), rows, qsizetype(dib.rowBytes()), format);
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> colours(256);
        // Palette entries are made opaque, since Indexed8 colour tables carry alpha.
        for (int i = 0; i < 256; ++i) colours[i] = 0xFF000000u | dib.paletteRgb(i);
        view.setColorTable(colours);
    }
    return view.mirrored(false, true);  // bottom-up rows
}

void VideoWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Full screen paints the whole RGB16 surface, two bytes per pixel, scaled to the window; an
    // empty surface paints nothing over the black background.
    if (m_player.c.bFullScreen) {
        if (m_player.surface.empty()) return;
        const QImage surface(reinterpret_cast<const uchar*>(m_player.surface.data()), player::kSurfaceWidth, player::kSurfaceHeight,
                             player::kSurfaceWidth * 2, QImage::Format_RGB16);
        painter.drawImage(rect(), surface);
        return;
    }
    const QImage image = frameImage();
    if (image.isNull() || !m_player.movieOpen()) return;
    if (!m_player.c.bDemo) {
        painter.drawImage(rect(), image);
        return;
    }
    // Demo placement centres the image across and puts the picture's middle at one third of the
    // height; if that puts its top above the window, picture and band are centred instead. For
    // example, a 480-high window and a 240-row picture give y = 160 - 120 = 40.
    const int w = image.width(), h = m_player.dib.height();
    int x = int((unsigned(width()) - unsigned(w)) / 2);
    int y = height() / 3 - h / 2;
    if (y < 0) y = (height() - h - (m_player.c.bSubtitles ? player::kBandRows : 0)) / 2;
    painter.drawImage(QPoint(x, y), image);
}

void VideoWindow::resizeEvent(QResizeEvent* event) {
    // The player's copy of the client size follows every resize.
    m_player.nClientWidth = width();
    m_player.nClientHeight = height();
    QWidget::resizeEvent(event);
}

void VideoWindow::closeEvent(QCloseEvent* event) {
    event->ignore();  // the window stays; the movie closes
    emit closeRequested();
}

}  // namespace kelvra::sunvel::app
