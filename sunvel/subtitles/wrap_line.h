// Cutting subtitle text into a line that fits a width, as the band renderer
// breaks a subtitle into at most two lines.
#pragma once

#include <cstdint>

#include "sunvel/subtitles/bitmap_font.h"

namespace kelvra::sunvel::subtitles {

// Cuts the zero-terminated text to one line of at most maxWidth pixels,
// writing a zero byte where the line ends (over the breaking space, or over
// the character at which a word without a space overflows). Returns how many
// characters the line consumed, so the next line starts there; leftOffset
// receives the column that centres the line.
int wrapLine(std::uint8_t* text, int maxWidth, int& leftOffset, const WidthTable& widths);

}  // namespace kelvra::sunvel::subtitles
