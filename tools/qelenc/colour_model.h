// Colour conversion for the encoder: RGB pictures to the decoder's planes
// (6-bit luma per pixel, a chroma word per 2 x 2 block) by inverting the
// decoder's full-colour lookup table, and planes back to RGB through that
// same table, for the PSNR and the 8-bit palette tables.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "qeldrv32/encode/planes.h"

namespace qelenc {

// An RGB picture, 3 bytes a pixel, rows top down.
struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// The colour the decoder draws for a lookup index at full saturation with no
// luma curve and 8-bit channels: R, G, B.
struct Rgb {
    std::uint8_t r, g, b;
};
Rgb colourOfIndex(std::uint16_t index);

// The target planes for one picture.
qel::encode::Planes planesFromRgb(const RgbImage& image);

// The picture the decoder shows for `planes`.
RgbImage rgbFromPlanes(const qel::encode::Planes& planes);

// Sum of squared channel differences between two pictures of one size.
std::uint64_t squaredError(const RgbImage& a, const RgbImage& b);

}  // namespace qelenc
