// One entry point for pictures whose format is told by their content.
#pragma once

#include <cstdint>
#include <span>

#include "common/base/result.h"
#include "common/image/rgb_image.h"

namespace kelvra::image {

// A BMP or a PNG file, told apart by its first bytes.
Result<RgbImage> decodeImage(std::span<const std::uint8_t> file);

}  // namespace kelvra::image
