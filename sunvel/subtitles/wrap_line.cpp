// Cutting subtitle text into a line that fits a width: the code behind wrap_line.h.
#include "sunvel/subtitles/wrap_line.h"

namespace kelvra::sunvel::subtitles {

namespace {

int centre(int maxWidth, int lineWidth) { return lineWidth <= maxWidth ? (maxWidth - lineWidth) / 2 : 0; }

}  // namespace

int wrapLine(std::uint8_t* text, int maxWidth, int& leftOffset, const WidthTable& widths) {
    int sum = 0;
    int i = 0;
    for (; text[i] != 0; ++i) {
        if (sum + widths[text[i]] > maxWidth) break;
        sum += widths[text[i]];
    }
    if (text[i] == 0) {
        leftOffset = centre(maxWidth, sum);
        return i;
    }
    for (int s = i; s >= 0; --s) {
        if (text[s] != ' ') continue;
        int lineWidth = 0;
        for (int k = 0; k < s; ++k) lineWidth += widths[text[k]];
        text[s] = 0;
        leftOffset = centre(maxWidth, lineWidth);
        return s + 1;
    }
    // One word wider than the line: the overflowing character is given up and
    // the line counts as over-wide, so it starts at the left edge.
    const int lineWidth = sum + widths[text[i]];
    text[i] = 0;
    leftOffset = centre(maxWidth, lineWidth);
    return i + 1;
}

}  // namespace kelvra::sunvel::subtitles
