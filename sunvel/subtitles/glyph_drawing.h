// The small drawing kit the subtitle band is drawn with: an 8-bit bitmap
// descriptor, a view with an origin and a clip rectangle, and the glyph and
// string writers. Used by the subtitle renderer.
#pragma once

#include <array>
#include <cstdint>

#include "sunvel/subtitles/bitmap_font.h"

namespace kelvra::sunvel::subtitles {

// 8-bit pixels, rows of width bytes, top row first.
struct BitmapDescriptor {
    std::uint8_t* pixels = nullptr;
    int widthMinus1 = -1;
    int heightMinus1 = -1;
};

// Inclusive bounds.
struct ClipRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool empty() const { return left > right || top > bottom; }
};

struct View {
    BitmapDescriptor* bitmap = nullptr;
    int originLeft = 0;
    int originTop = 0;
    ClipRect clip;
};

using ColourMap = std::array<std::uint8_t, 256>;

// A view on the whole bitmap with origin (0, 0).
View makeView(BitmapDescriptor& bitmap);
// Sets the clip rectangle, cut to the bitmap's bounds.
void setClip(View& view, ClipRect clip);

inline constexpr int kNoPixels = -1;
inline constexpr int kEmptyClip = -2;

// Copies the code's glyph to (x, y) from the view's origin, clipped; returns
// the glyph's full width even when clipped, kNoPixels or kEmptyClip. Without
// a colour map pixels are copied as they are; with one each pixel goes
// through it and a result of 255 leaves the target pixel unchanged.
int drawGlyph(View& view, int x, int y, const BitmapFont& font, std::uint8_t code, const ColourMap* colourMap);

// Draws from the first character up to the terminating zero byte, each at x
// advanced by the widths so far; the first character is drawn even when it
// is the terminator. Returns the total advance, or the first failure code.
int drawString(View& view, int x, int y, const BitmapFont& font, const std::uint8_t* text,
               const ColourMap* colourMap);

}  // namespace kelvra::sunvel::subtitles
