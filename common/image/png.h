// PNG files: the decoder to RGB (8-bit grey, grey + alpha, RGB, RGBA and
// palettized, not interlaced; alpha is dropped) and the writers of 8-bit RGB
// and 8-bit palettized files (filter 0 on every row, deflated with zlib).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/base/result.h"
#include "common/image/rgb_image.h"

namespace kelvra::image {

bool looksLikePng(std::span<const std::uint8_t> file);

Result<RgbImage> decodePng(std::span<const std::uint8_t> file);

// rgb holds width * height * 3 bytes, rows top first.
Result<std::vector<std::uint8_t>> encodeRgbPng(std::uint32_t width, std::uint32_t height,
                                               std::span<const std::uint8_t> rgb);

// indices holds width * height bytes; palette holds 256 RGB triples.
Result<std::vector<std::uint8_t>> encodeIndexedPng(std::uint32_t width, std::uint32_t height,
                                                   std::span<const std::uint8_t> indices,
                                                   std::span<const std::uint8_t> palette);

}  // namespace kelvra::image
