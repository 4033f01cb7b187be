// A second, deliberately plain reading of the Qel frame format and drawing
// rules: no tables, no unrolling, one step of the text at a time. The module
// must agree with it bit for bit on every frame that keeps the limits.
#pragma once

#include <cstdint>
#include <vector>

namespace qelref {

struct Picture {
    std::uint32_t width = 0, height = 0, version = 0;
    bool lumaOnly = false;
    std::vector<std::uint8_t> luma;     // width * height
    std::vector<std::uint16_t> chroma;  // (width / 2) * ((height + 1) / 2), empty when luma only
    std::vector<std::uint8_t> work;     // width * height + 4
};

Picture makePicture(std::uint32_t width, std::uint32_t height, std::uint32_t version, bool lumaOnly);

// Decodes one frame into the picture. The frame is changed in version 4.
void decodeFrame(Picture& picture, std::vector<std::uint8_t>& frame, bool quick);

struct Masks {
    std::uint32_t red, green, blue;
};

// The lookup table of modes 2, 4 and 5 as 32-bit entries (mode 2 keeps the low 16 bits).
std::vector<std::uint32_t> buildTable(const Masks& masks, const std::uint8_t* curve, std::uint32_t saturation,
                                      bool lumaOnly, bool sixteenBit);

// Draws top-down at the default pitch with no flags: bytesPerPixel 1, 2, 3 or 4.
std::vector<std::uint8_t> draw(const Picture& picture, const std::vector<std::uint32_t>& table,
                               unsigned bytesPerPixel, bool doubleWidth, bool bottomUp);

}  // namespace qelref
