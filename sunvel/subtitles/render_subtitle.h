// Drawing one subtitle record into the band under the movie: white text on
// black, centred, at most two lines, then widened in place to the player's
// 16- or 24-bit output. Called by the player's per-frame subtitle step.
#pragma once

#include <cstdint>
#include <span>

#include "common/base/result.h"
#include "sunvel/subtitles/bitmap_font.h"

namespace kelvra::sunvel::subtitles {

inline constexpr int kBandRows = 38;
inline constexpr int kBandBytesPerColumn = 3 * kBandRows;  // 114: room for 24-bit widening
inline constexpr int kLargeFontAboveWidth = 320;

// The record the player draws when it must clear the band: length 2, " ".
inline constexpr std::uint8_t kBlankSubtitle[3] = {2, ' ', 0};

// The band must hold 114 x movieWidth bytes; a smaller band or a width below
// 1 is refused and nothing is written.
Status renderSubtitle(const std::uint8_t* record, std::span<std::uint8_t> band, int movieWidth,
                      bool highOrTrueColour, bool trueColour, const SubtitleFonts& fonts);

}  // namespace kelvra::sunvel::subtitles
