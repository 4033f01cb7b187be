// The placement arithmetic of Ventrix's windows as pure functions: buttons
// along a dialog edge, the logo corner, centring a window in the work area,
// where a movie or a slide goes, and a text's font height. Divisions truncate
// toward zero as the integer arithmetic of the original windows did. Used by
// the dialog and media sessions; the drawing backends only apply the results.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvra::ventrix::frontend::windows {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    std::int32_t w = 0;
    std::int32_t h = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;
    bool operator==(const Rect&) const = default;
};

// One button as the layout sees it: its control's size, whether it is shown,
// and its own corner (the input of MANUAL layout).
struct ButtonBox {
    Size size;
    bool visible = true;
    Point manual;
};

// The new top-left corner of every visible button, in list order; nothing for
// hidden ones. A layout code without a rule of its own stacks the buttons in
// a column down the middle, spaced as LEFT and RIGHT space them.
std::vector<std::optional<Point>> layoutButtons(std::int32_t layout, Size client,
                                                const std::vector<ButtonBox>& buttons);

// The logo's top-left corner: bottom-left for TOP, top-right for LEFT, else top-left.
Point logoPosition(std::int32_t layout, Size client, Size logo);

// A window of `outer` size centred at half the full-screen work area.
Point centredWindowOrigin(Size fullScreen, Size outer);

// A control that shows a bitmap: the bitmap plus an edge on every side.
Size controlSize(Size bitmap, Size edge);

// Where a movie or a slide appears, and the window around it.
struct MediaPlacement {
    Rect window;
    Rect picture;
};

// A movie of `shown` size (requested or its own, already doubled when asked).
MediaPlacement placeMovie(bool fullscreen, Size shown, Size screen);

// A slide of `shown` size (doubled when asked).
MediaPlacement placeSlide(bool fullscreen, Size shown, Size screen);

// The movie size a player shows: `width` x `height`, or the movie's own size
// when either is 0, doubled when `doubled` is set.
Size movieSize(std::int32_t width, std::int32_t height, Size own, bool doubled);

// A slide's size: the bitmap's width by the magnitude of its height, doubled
// when asked. Sizes that do not fit a 32-bit number are clamped.
Size slideSize(std::int32_t bitmapWidth, std::int32_t bitmapHeight, bool doubled);

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0.
std::int32_t mulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

// The font height of a text: `baseHeight` is the control font's height (in
// the sign convention of font descriptions: negative means character height),
// changed by `point_size` and then by `delta_size`, both in points.
std::int32_t textFontHeight(std::int32_t baseHeight, std::int32_t pointSize, std::int32_t deltaSize,
                            std::int32_t pixelsPerInch);

}  // namespace kelvra::ventrix::frontend::windows
