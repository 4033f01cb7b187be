// Colour conversion for the encoder: RGB pictures to the decoder's planes
// (6-bit luma per pixel, a chroma word per 2 x 2 block) by inverting the
// decoder's full-colour lookup table, and planes back to RGB through that
// same table, for the PSNR and the 8-bit palette tables.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/image/rgb_image.h"
#include "qeldrv32/encode/planes.h"

namespace kelvra::tools::qelenc {

using kelvra::image::Rgb;
using kelvra::image::RgbImage;

// The colour the decoder draws for a lookup index at full saturation with no
// luma curve and 8-bit channels: R, G, B.
Rgb colourOfIndex(std::uint16_t index);

// The target planes for one picture.
qeldrv32::encode::Planes planesFromRgb(const RgbImage& image);

// The picture the decoder shows for `planes`.
RgbImage rgbFromPlanes(const qeldrv32::encode::Planes& planes);

// Sum of squared channel differences between two pictures of one size.
std::uint64_t squaredError(const RgbImage& a, const RgbImage& b);

}  // namespace kelvra::tools::qelenc
