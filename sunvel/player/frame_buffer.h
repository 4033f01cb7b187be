// The player's frame buffer: a bottom-up DIB of the movie size plus the
// 38-row subtitle band (band rows first in memory), in 8, 16 or 24 bits, with
// its 1,076-byte description (header, masks or colour table) and the logical
// palette of 8-bit mode. Written out as a BMP by --save-frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kelvra::sunvel::player {

inline constexpr int kBandRows = 38;
inline constexpr std::size_t kInfoSize = 40 + 256 * 4;    // 1,076
inline constexpr std::size_t kLogPaletteSize = 4 + 256 * 4;  // 1,032

struct Masks {
    std::uint32_t red, green, blue;
};
inline constexpr Masks kMasks565{0xF800, 0x07E0, 0x001F};
inline constexpr Masks kMasks555{0x7C00, 0x03E0, 0x001F};
inline constexpr Masks kMasks888{0xFF0000, 0x00FF00, 0x0000FF};

class FrameBuffer {
public:
    // CreateMovieDib: replaces the pixel memory (zero-filled) with one of
    // width x (height + 38) at `bits` per pixel; the description keeps its
    // colour table and gets the masks in its first three entries.
    bool create(int width, int height, int bits, const Masks& masks);
    // FreeMovieDib: the pixels, the description and the palette go.
    void free();
    bool exists() const { return !m_pixels.empty(); }

    // LoadMoviePalette: a 1,024-byte palette block; kind 3 holds 6-bit values.
    void loadPalette(const std::uint8_t* block, std::uint32_t kind);
    // CopySubtitleStrip: 38 rows, top first, into memory rows 37 down to 0.
    void copySubtitleStrip(const std::uint8_t* strip);

    std::uint8_t* bits() { return m_pixels.data(); }
    const std::uint8_t* bits() const { return m_pixels.data(); }
    std::size_t size() const { return m_pixels.size(); }
    int width() const { return m_width; }
    int height() const { return m_height; }  // movie rows, without the band
    int depth() const { return m_bits; }
    int bytesPerPixel() const { return (m_bits + 7) / 8; }
    std::size_t rowBytes() const { return std::size_t(m_width) * bytesPerPixel(); }
    const std::uint8_t* info() const { return m_info ? m_info->data() : nullptr; }
    const std::uint8_t* logPalette() const { return m_logPalette ? m_logPalette->data() : nullptr; }
    // RGB of colour-table entry i (8-bit mode).
    std::uint32_t paletteRgb(int i) const;

    bool realizePalette = false;  // the palette is to be realized at the next paint
    int paletteGeneration = 0;    // counts palette loads, so painters can cache

    // The BMP file: file header, the 40-byte header as held, then the three
    // masks (16 bits) or the colour table (8 and 24 bits), then all rows.
    std::vector<std::uint8_t> bmpFile() const;

private:
    std::unique_ptr<std::array<std::uint8_t, kInfoSize>> m_info;
    std::unique_ptr<std::array<std::uint8_t, kLogPaletteSize>> m_logPalette;
    std::vector<std::uint8_t> m_pixels;
    int m_width = 0, m_height = 0, m_bits = 0;
};

}  // namespace kelvra::sunvel::player
