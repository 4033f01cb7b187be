// Bitmap files through Qt's own BMP reader, and the control edges drawn as
// the classic 3-D edge of two lines a side.
#include "ventrix/frontend/qt/bitmap_image.h"


namespace kelvra::ventrix::frontend::qt {
namespace {

const QColor kHighlight(255, 255, 255);
const QColor kLight(192, 192, 192);
const QColor kShadow(128, 128, 128);
const QColor kDarkShadow(0, 0, 0);

// One ring of an edge: top and left in `topLeft`, bottom and right in `bottomRight`.
void drawRing(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    painter.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    painter.setPen(bottomRight);
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

}  // namespace

QImage toImage(const frontend::BitmapImage& bitmap) {
    if (bitmap.empty()) return {};
    QImage image;
    image.loadFromData(bitmap.file_data.data(), static_cast<int>(bitmap.file_data.size()), "BMP");
    return image.convertToFormat(QImage::Format_RGB32);
}

void paintBitmapControl(QPainter& painter, const QRect& control, const QImage& image, QSize edge,
                        bool pressed, bool focused) {
    painter.save();
    painter.setClipRect(control);
    if (!image.isNull()) painter.drawImage(control.topLeft() + QPoint(edge.width(), edge.height()), image);
    const QRect outer = control;
    const QRect inner = control.adjusted(1, 1, -1, -1);
    if (pressed) {
        drawRing(painter, outer, kShadow, kHighlight);
        drawRing(painter, inner, kDarkShadow, kLight);
    } else {
        drawRing(painter, outer, kLight, kDarkShadow);
        drawRing(painter, inner, kHighlight, kShadow);
    }
    if (focused) {
        // Every other pixel of the rectangle's outline, in black.
        painter.setPen(Qt::black);
        const QRect r = control.adjusted(4, 4, -5, -5);
        for (int x = r.left(); x <= r.right(); x += 2) {
            painter.drawPoint(x, r.top());
            painter.drawPoint(x, r.bottom());
        }
        for (int y = r.top(); y <= r.bottom(); y += 2) {
            painter.drawPoint(r.left(), y);
            painter.drawPoint(r.right(), y);
        }
    }
    painter.restore();
}

}  // namespace kelvra::ventrix::frontend::qt
