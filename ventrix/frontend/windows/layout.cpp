// Placement arithmetic of the dialog, movie and slide-show windows.
#include "ventrix/frontend/windows/layout.h"

#include <cstdlib>
#include <limits>

#include "ventrix/frontend/windows/records.h"

namespace kelvra::ventrix::frontend::windows {
namespace {

// Pure placement arithmetic with no shared state: every result depends only on the arguments. Sums
// and products are widened to 64 bits and saturated back to 32 bits by this helper, so extreme
// sizes clamp instead of wrapping. layoutButtons spaces the visible buttons evenly along one
// dialog edge using step and placeOne, or keeps their manual corners. The other functions centre
// windows and pictures, size controls, movies and slides, and turn point sizes into pixel font
// heights through mulDiv.
std::int32_t clampToInt(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Offset that centres an extent of `extent` on a point: (-extent - 1) / 2.
std::int32_t halfBack(std::int32_t extent) {
    // Worked numbers: extent 80 gives -81 / 2 = -40, and extent 81 gives -82 / 2 = -41, so adding
    // the result to a centre point yields the top-left corner, with odd extents sitting one pixel
    // further back.
    return clampToInt((-static_cast<std::int64_t>(extent) - 1) / 2);
}

std::int32_t step(std::int32_t extent, std::size_t count) {
    // Splits the extent into count + 1 gaps. For example, width 400 with 3 visible buttons gives
    // 401 / 4 = 100, so the centres fall at 100, 200 and 300. A count of 0 divides by 1 and the
    // result is never used.
    return clampToInt((static_cast<std::int64_t>(extent) + 1) / static_cast<std::int64_t>(count + 1));
}

Point placeOne(std::int32_t layout, Size client, Size button, std::int64_t k, std::int64_t sx,
               std::int64_t sy) {
    // k counts visible buttons from 1, so button k is centred at k times the step. For example, k
    // = 2, sx = 100 and button width 60 give 200 - 30 = 170 as the left edge.
    const std::int32_t across = clampToInt(k * sx + halfBack(button.w));
    const std::int32_t down = clampToInt(k * sy + halfBack(button.h));
    switch (layout) {
    case kLayoutTop:
        return {across, 50};
    case kLayoutLeft:
        return {50, down};
    case kLayoutBottom:
        // Keeps a 50-pixel margin above the client's bottom edge, mirroring the fixed 50 used for
        // TOP and LEFT.
        return {across, clampToInt(std::int64_t{client.h} - 50 - button.h)};
    case kLayoutRight:
        return {clampToInt(std::int64_t{client.w} - 50 - button.w), down};
    default:
        // Any other non-manual code centres the column horizontally and spaces the buttons
        // vertically. MANUAL never reaches here because layoutButtons handles it itself.
        return {clampToInt((std::int64_t{client.w} - button.w) / 2), down};
    }
}

Point centreIn(Size area, Size inner) {
    // Rounds the area's half up and the inner half down. For example, area 101 and inner 51 give
    // 51 - 25 = 26.
    return {clampToInt((static_cast<std::int64_t>(area.w) + 1) / 2 - inner.w / 2),
            clampToInt((static_cast<std::int64_t>(area.h) + 1) / 2 - inner.h / 2)};
}

}  // namespace

std::vector<std::optional<Point>> layoutButtons(std::int32_t layout, Size client,
                                                const std::vector<ButtonBox>& buttons) {
    // Sized to the whole input so that index i always matches buttons[i], and hidden entries stay
    // empty.
    std::vector<std::optional<Point>> placed(buttons.size());
    std::size_t visibleCount = 0;
    for (const ButtonBox& b : buttons) visibleCount += b.visible ? 1 : 0;
    // Only visible buttons count toward the spacing, so hidden ones leave no gap.
    const std::int32_t sx = step(client.w, visibleCount);
    const std::int32_t sy = step(client.h, visibleCount);
    std::int64_t k = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i].visible) continue;
        ++k;
        // MANUAL copies the button's own corner unchanged, without regard to the client size.
        placed[i] = layout == kLayoutManual ? buttons[i].manual
                                            : placeOne(layout, client, buttons[i].size, k, sx, sy);
    }
    return placed;
}

Point logoPosition(std::int32_t layout, Size client, Size logo) {
    if (layout == kLayoutTop) return {50, client.h - 51 - logo.h};
    if (layout == kLayoutLeft) return {client.w - 51 - logo.w, 50};
    return {50, 50};
}

Point centredWindowOrigin(Size fullScreen, Size outer) {
    // Unclamped int arithmetic. For example, a 1024x768 work area with a 300x200 window gives 512
    // - 150 = 362 and 384 - 100 = 284.
    return {fullScreen.w / 2 + halfBack(outer.w), fullScreen.h / 2 + halfBack(outer.h)};
}

Size controlSize(Size bitmap, Size edge) {
    // The edge is added once on each side. For example, bitmap 64 with edge 2 gives 68.
    return {clampToInt(static_cast<std::int64_t>(bitmap.w) + 2 * static_cast<std::int64_t>(edge.w)),
            clampToInt(static_cast<std::int64_t>(bitmap.h) + 2 * static_cast<std::int64_t>(edge.h))};
}

MediaPlacement placeMovie(bool fullscreen, Size shown, Size screen) {
    if (fullscreen) return {{{0, 0}, screen}, {centreIn(screen, shown), shown}};
    // Windowed, the window is exactly the movie's size and centred on the screen.
    const Rect window{{screen.w / 2 - shown.w / 2, screen.h / 2 - shown.h / 2}, shown};
    // The movie is stretched one pixel past the client area in each direction.
    return {window, {{0, 0}, {clampToInt(shown.w + std::int64_t{1}), clampToInt(shown.h + std::int64_t{1})}}};
}

MediaPlacement placeSlide(bool fullscreen, Size shown, Size screen) {
    const Rect window = fullscreen ? Rect{{0, 0}, screen}
                                   : Rect{{screen.w / 2 - shown.w / 2, screen.h / 2 - shown.h / 2}, shown};
    return {window, {centreIn(window.size, shown), shown}};
}

Size movieSize(std::int32_t width, std::int32_t height, Size own, bool doubled) {
    // A zero in either requested dimension falls back to the movie's own width and height
    // together.
    Size shown = (width == 0 || height == 0) ? own : Size{width, height};
    if (doubled) shown = {clampToInt(2 * static_cast<std::int64_t>(shown.w)),
                          clampToInt(2 * static_cast<std::int64_t>(shown.h))};
    return shown;
}

Size slideSize(std::int32_t bitmapWidth, std::int32_t bitmapHeight, bool doubled) {
    const std::int64_t factor = doubled ? 2 : 1;
    // The magnitude is taken before doubling. For example, height -480 doubled gives 960.
    return {clampToInt(bitmapWidth * factor), clampToInt(std::llabs(bitmapHeight) * factor)};
}

std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c == 0) return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    // Adds half the divisor before truncating, which rounds half away from zero. For example, 3 *
    // 12 / 72 gives (36 + 36) / 72 = 1, and 10 * 96 / 72 gives 996 / 72 = 13.
    const std::int64_t magnitude = (std::llabs(product) + std::llabs(c) / 2) / std::llabs(c);
    const bool negative = (product < 0) != (c < 0);
    return clampToInt(negative ? -magnitude : magnitude);
}

std::int32_t textFontHeight(std::int32_t baseHeight, std::int32_t pointSize, std::int32_t deltaSize,
                            std::int32_t pixelsPerInch) {
    std::int32_t height = baseHeight;
    // A positive point size replaces the base with a negative character height. For example, 12 pt
    // at 96 ppi gives -16.
    if (pointSize > 0) height = -mulDiv(pointSize, pixelsPerInch, 72);
    const std::int32_t delta = mulDiv(deltaSize, pixelsPerInch, 72);
    // The delta moves the height away from zero in its own sign's direction. For example, -16 with
    // 2 pt at 96 ppi (delta 3) becomes -19, and 20 becomes 23.
    return height < 0 ? clampToInt(std::int64_t{height} - delta) : clampToInt(std::int64_t{height} + delta);
}

}  // namespace kelvra::ventrix::frontend::windows
