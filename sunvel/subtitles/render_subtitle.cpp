// Drawing one subtitle record into the band under the movie: the code behind render_subtitle.h.
#include "sunvel/subtitles/render_subtitle.h"

#include <cstring>
#include <string>

#include "sunvel/subtitles/glyph_drawing.h"
#include "sunvel/subtitles/wrap_line.h"

namespace kelvra::sunvel::subtitles {

namespace {

constexpr int kLineGap = 4;

// Bytes of text without the zero bytes the length byte counts at the end.
int textLength(const std::uint8_t* copy) {
    int length = copy[0] - 1;
    while (length > 0 && copy[length] == 0) --length;
    return length > 0 ? length : 0;
}

void drawLines(std::uint8_t* text, int length, int movieWidth, std::uint8_t* band, const BitmapFont& font) {
    BitmapDescriptor bitmap{band, movieWidth - 1, kBandRows - 1};
    View view = makeView(bitmap);
    int firstLeft = 0;
    int consumed = wrapLine(text, movieWidth, firstLeft, font.widths());
    if (consumed < length) {
        int secondLeft = 0;
        wrapLine(text + consumed, movieWidth, secondLeft, font.widths());
        drawString(view, secondLeft, font.height() + kLineGap, font, text + consumed, nullptr);
    }
    drawString(view, firstLeft, 0, font, text, nullptr);
}

// From the last pixel back, so each wider pixel lands on bytes already read.
void widenTo24Bits(std::uint8_t* band, std::size_t pixels) {
    for (std::size_t i = pixels; i-- > 0;) {
        std::uint8_t value = band[i] != 0 ? 255 : 0;
        band[3 * i] = value;
        band[3 * i + 1] = value;
        band[3 * i + 2] = value;
    }
}

void widenTo16Bits(std::uint8_t* band, std::size_t pixels) {
    for (std::size_t i = pixels; i-- > 0;) {
        std::uint8_t value = band[i];
        band[2 * i] = value;
        band[2 * i + 1] = value;
    }
}

}  // namespace

Status renderSubtitle(const std::uint8_t* record, std::span<std::uint8_t> band, int movieWidth,
                      bool highOrTrueColour, bool trueColour, const SubtitleFonts& fonts) {
    if (movieWidth < 1) return makeError("subtitle band width " + std::to_string(movieWidth));
    const std::size_t pixels = std::size_t(movieWidth) * kBandRows;
    if (band.size() < pixels * 3)
        return makeError("subtitle band of " + std::to_string(band.size()) + " bytes, " +
                         std::to_string(pixels * 3) + " needed");
    const BitmapFont& font = movieWidth > kLargeFontAboveWidth ? fonts.large : fonts.small;

    // Room for the longest record and a zero byte after it, so the text always ends.
    std::uint8_t copy[1 + 255 + 1] = {};
    std::memcpy(copy, record, std::size_t{record[0]} + 1);
    const int length = textLength(copy);

    std::memset(band.data(), 0, pixels);
    if (length > 0) drawLines(copy + 1, length, movieWidth, band.data(), font);
    if (highOrTrueColour && trueColour)
        widenTo24Bits(band.data(), pixels);
    else if (highOrTrueColour)
        widenTo16Bits(band.data(), pixels);
    return success();
}

}  // namespace kelvra::sunvel::subtitles
