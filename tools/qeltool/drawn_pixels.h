// Turns pixels drawn by the module (2, 3 or 4 bytes a pixel, packed by the
// state's colour masks) into 8-bit RGB for picture files.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kelvra::tools::qeltool {

struct ChannelMasks {
    std::uint32_t red = 0, green = 0, blue = 0;
};

// `pixels` holds `count` pixels of `bytesPerPixel` (2, 3 or 4) bytes,
// little-endian; a channel narrower than 8 bits is widened by repeating its
// top bits, a wider one keeps its top 8 bits.
std::vector<std::uint8_t> pixelsToRgb(std::span<const std::uint8_t> pixels, std::size_t count,
                                      unsigned bytesPerPixel, const ChannelMasks& masks);

}  // namespace kelvra::tools::qeltool
