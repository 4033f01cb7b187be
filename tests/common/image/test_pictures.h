// A picture whose every byte differs from its neighbours, for the image
// reader and writer tests: a swapped channel or row shows at once.
#pragma once

#include <cstdint>
#include <vector>

#include "common/image/rgb_image.h"

namespace kelvra::image {

inline RgbImage pattern(std::uint32_t w, std::uint32_t h) {
    RgbImage image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = std::uint8_t(i * 7 + i / 5);
    return image;
}

}  // namespace kelvra::image
