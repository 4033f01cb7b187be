// A subtitle bitmap font read from its resource: format mark "1.", slot count,
// glyph height, then per slot the offset of a glyph (width, then width x
// height bytes of 0 or 255). Keeps the per-code width table that wrapping
// uses. Used by the subtitle renderer and by the font generator's checks.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/base/result.h"

namespace kelvra::sunvel::subtitles {

inline constexpr std::uint32_t kFontResourceType = 257;
inline constexpr int kSmallFontId = 1;
inline constexpr int kLargeFontId = 2;
inline constexpr std::size_t kFontCodes = 256;

using WidthTable = std::array<std::uint8_t, kFontCodes>;

class BitmapFont {
public:
    // Checks every field the drawing code will touch; the resource must
    // outlive the font.
    static Result<BitmapFont> parse(std::span<const std::uint8_t> resource);

    int height() const { return m_height; }
    int glyphWidth(std::uint8_t code) const { return m_widths[code]; }
    const WidthTable& widths() const { return m_widths; }
    // Rows of glyphWidth(code) bytes, top row first; null for an empty slot.
    const std::uint8_t* glyphPixels(std::uint8_t code) const { return m_pixels[code]; }
    std::uint32_t slotCount() const { return m_slots; }

private:
    BitmapFont() = default;

    int m_height = 0;
    std::uint32_t m_slots = 0;
    WidthTable m_widths{};
    std::array<const std::uint8_t*, kFontCodes> m_pixels{};
};

// The two fonts the player draws subtitles with.
struct SubtitleFonts {
    BitmapFont small;
    BitmapFont large;
};

// The built-in resources of type 257: id 1 (small, 12 pixels) and id 2
// (large, 17 pixels); empty for any other id or type.
std::span<const std::uint8_t> findFontResource(std::uint32_t type, int id);

// Load fonts: both built-in fonts with their width tables and heights.
Result<SubtitleFonts> loadFonts();

}  // namespace kelvra::sunvel::subtitles
