// Pictures in memory as the image readers hand them out and the writers take
// them: 8-bit RGB, three bytes a pixel, rows top down.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvra::image {

struct Rgb {
    std::uint8_t r, g, b;
};

struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// The largest width or height the readers accept: a header is not trusted
// to size an allocation beyond this.
inline constexpr std::uint32_t kMaxImageSide = 8192;

}  // namespace kelvra::image
