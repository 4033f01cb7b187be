// Bitmaps as Qt images, pixel for pixel in their own colours, and the
// raised, sunken and focus marks of owner-drawn bitmap controls.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

#include "ventrix/frontend/bitmap.h"

namespace kelvra::ventrix::frontend::qt {

// The image a loaded bitmap shows (its colour table as it is now, remapped
// or not); a null image when the file cannot be drawn.
QImage toImage(const frontend::BitmapImage& bitmap);

// A bitmap control: the image unscaled at (edge, edge) inside `control`, a
// raised edge around it (sunken while pressed) and, with the focus, a
// dotted focus rectangle 2 pixels inside.
void paintBitmapControl(QPainter& painter, const QRect& control, const QImage& image, QSize edge,
                        bool pressed, bool focused);

}  // namespace kelvra::ventrix::frontend::qt
