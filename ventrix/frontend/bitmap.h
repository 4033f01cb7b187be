// Bitmap files (BMP) as data: the whole file in memory, where its information
// header and pixels start, and the logical palette built from its colour table.
// The dialog, button and slide-show code loads its artwork with bitmap_load,
// remaps button and logo art onto the backdrop's palette with bitmap_remap and
// hands the rest to the Qt layer, which turns the palette into colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "common/image/bmp.h"

namespace kelvra::ventrix::frontend {

struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
};

struct LogicalPalette {
    std::uint16_t version = 0x300;
    std::vector<PaletteEntry> entries;
};

// Shared, so that an image that borrows another's palette never outlives it.
using PaletteHandle = std::shared_ptr<LogicalPalette>;

inline constexpr std::size_t kBitmapFileHeaderSize = kelvra::image::kBmpFileHeaderSize;
inline constexpr std::uint32_t kInfoHeaderSize = kelvra::image::kBmpInfoHeaderSize;

// `header` and `bits` are offsets into `file_data` (the file header's pixel
// offset for `bits`); both lie inside it whenever `file_data` is not empty.
struct BitmapImage {
    std::size_t header = 0;
    std::size_t bits = 0;
    std::vector<std::uint8_t> file_data;
    PaletteHandle palette;
    bool palette_borrowed = false;

    bool empty() const { return file_data.empty(); }
    std::span<const std::uint8_t> headerBytes() const;
    // From `bits` to the end of the file: the drawing code takes what the
    // header says it needs from here, never more than this.
    std::span<const std::uint8_t> pixelBytes() const;
};

// The fields of a 40-byte information header, when the file has one.
struct BitmapInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative for top-down images
    std::uint16_t bitCount = 0;
    std::uint32_t coloursUsed = 0;
};
bool readBitmapInfo(const BitmapImage& image, BitmapInfo& info);

// Reads a named resource whole; empty when there is none.
using ResourceLoader = std::function<std::vector<std::uint8_t>(std::string_view name)>;

// 1 on success; 0 for no name, nothing read, or a file too short to hold the
// file header and the header's size field or whose pixel offset lies past its
// end (the record is then left empty).
int bitmap_load(std::string_view name, BitmapImage& image, const ResourceLoader& loadResource);

// Converts a 256-colour 8-bit image to `palette`: pixels through the nearest
// colours, the colour table overwritten, the palette borrowed from then on.
void bitmap_remap(BitmapImage& image, const PaletteHandle& palette);

void bitmap_release(BitmapImage& image);

// The first index of the smallest squared RGB distance.
std::size_t nearestPaletteIndex(const LogicalPalette& palette, std::uint8_t red,
                                std::uint8_t green, std::uint8_t blue);

}  // namespace kelvra::ventrix::frontend
