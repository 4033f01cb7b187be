// BMP files: the header fields every reader needs, the decoder to RGB
// (8-bit palettized, 24- and 32-bit uncompressed), the writers of bottom-up
// 8-bit palettized and 24-bit files, and the file form of a DIB held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/base/result.h"
#include "common/image/rgb_image.h"

namespace kelvra::image {

inline constexpr std::size_t kBmpFileHeaderSize = 14;
// The information header this code writes; readers also meet larger ones,
// whose first fields sit at the same places.
inline constexpr std::uint32_t kBmpInfoHeaderSize = 40;

// The file header's pixel offset and the fields of the information header
// that follows it, read as they stand (nothing here is checked beyond the
// file's length).
struct BmpHeaders {
    std::uint32_t pixelOffset = 0;
    std::uint32_t infoSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative for top-down images
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
};
// None when the file is shorter than both headers of their smallest size.
std::optional<BmpHeaders> readBmpHeaders(std::span<const std::uint8_t> file);

// True when the file starts with the BMP signature "BM".
bool looksLikeBmp(std::span<const std::uint8_t> file);

Result<RgbImage> decodeBmp(std::span<const std::uint8_t> file);

// A 24-bit file of `image` (which must hold width * height * 3 bytes).
std::vector<std::uint8_t> encodeBmp24(const RgbImage& image);
// An 8-bit file: `indices` holds width * height bytes, rows top down, and
// `palette` up to 256 colours.
std::vector<std::uint8_t> encodeBmp8(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> indices,
                                     std::span<const Rgb> palette);
// The file of a device-independent bitmap a program holds in memory: the
// file header, then `header` (the information header with the masks or
// colour table after it) and `pixels`, both exactly as held.
std::vector<std::uint8_t> encodeBmpOfDib(std::span<const std::uint8_t> header, std::span<const std::uint8_t> pixels);

}  // namespace kelvra::image
