// The small drawing kit the subtitle band is drawn with: the code behind glyph_drawing.h.
#include "sunvel/subtitles/glyph_drawing.h"

#include <algorithm>

namespace kelvra::sunvel::subtitles {

// The clip spans the whole bitmap with inclusive bounds; a default descriptor's -1 sizes give
// right and bottom -1, which is an empty clip.
View makeView(BitmapDescriptor& bitmap) {
    View view;
    view.bitmap = &bitmap;
    view.clip = ClipRect{0, 0, bitmap.widthMinus1, bitmap.heightMinus1};
    return view;
}

void setClip(View& view, ClipRect clip) {
    // Left and top stay at 0 or above, and right and bottom stay at the last column and row; with
    // no bitmap, right and bottom are held at -1 so the clip is empty.
    clip.left = std::max(clip.left, 0);
    clip.top = std::max(clip.top, 0);
    clip.right = std::min(clip.right, view.bitmap ? view.bitmap->widthMinus1 : -1);
    clip.bottom = std::min(clip.bottom, view.bitmap ? view.bitmap->heightMinus1 : -1);
    view.clip = clip;
}

int drawGlyph(View& view, int x, int y, const BitmapFont& font, std::uint8_t code, const ColourMap* colourMap) {
    if (!view.bitmap || !view.bitmap->pixels) return kNoPixels;
    if (view.clip.empty()) return kEmptyClip;
    const int width = font.glyphWidth(code);
    const std::uint8_t* glyph = font.glyphPixels(code);
    // A zero width or a missing glyph draws nothing and returns the width, so drawString still
    // advances by it.
    if (width == 0 || !glyph) return width;
    // 64-bit so that positions far off the bitmap cannot wrap around into it.
    const std::int64_t left = std::int64_t{view.originLeft} + x;
    const std::int64_t top = std::int64_t{view.originTop} + y;
    // The glyph box is intersected with the clip; a glyph wholly outside gives a first bound past
    // the last, so the loops never run.
    const std::int64_t firstColumn = std::max<std::int64_t>(view.clip.left, left);
    const std::int64_t lastColumn = std::min<std::int64_t>(view.clip.right, left + width - 1);
    const std::int64_t firstRow = std::max<std::int64_t>(view.clip.top, top);
    const std::int64_t lastRow = std::min<std::int64_t>(view.clip.bottom, top + font.height() - 1);
    const std::int64_t pitch = std::int64_t{view.bitmap->widthMinus1} + 1;
    for (std::int64_t row = firstRow; row <= lastRow; ++row) {
        // Glyph rows are width bytes each; with top at -3 and clip top 0, the first drawn row
        // reads glyph row 3.
        const std::uint8_t* source = glyph + (row - top) * width;
        std::uint8_t* target = view.bitmap->pixels + row * pitch;
        for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
            std::uint8_t pixel = source[column - left];
            if (!colourMap) {
                target[column] = pixel;
            } else if (std::uint8_t mapped = (*colourMap)[pixel]; mapped != 255) {
                target[column] = mapped;
            }
        }
    }
    return width;
}

int drawString(View& view, int x, int y, const BitmapFont& font, const std::uint8_t* text,
               const ColourMap* colourMap) {
    int advance = 0;
    do {
        int width = drawGlyph(view, x + advance, y, font, *text, colourMap);
        if (width < 0) return width;
        advance += width;
    } while (*text != 0 && *++text != 0);
    return advance;
}

}  // namespace kelvra::sunvel::subtitles
