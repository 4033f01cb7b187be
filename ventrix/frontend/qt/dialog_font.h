// The dialogs' font: "MS Sans Serif" from the font file shipped with the
// system's Windows compatibility fonts, so text has the same metrics on every
// machine; 8 point by default, texts' point and delta sizes taking the
// nearest of its bitmap strikes.
#pragma once

#include <cstdint>

#include <QFont>

namespace kelvra::ventrix::frontend::qt {

// Loads the font file once (after the application object exists); false
// when it is missing, and the dialogs then use Qt's default sans font.
bool loadDialogFont();

// The dialog font at 8 point (its character height for 96 pixels per inch).
QFont dialogFont();
std::int32_t dialogFontPixels(std::int32_t pixelsPerInch);

// The dialog font for a font description's height (negative: character
// height; positive: cell height).
QFont dialogFontOfHeight(std::int32_t height);

}  // namespace kelvra::ventrix::frontend::qt
