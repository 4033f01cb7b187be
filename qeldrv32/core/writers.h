// The pixel writers behind DrvDrawFrame: 8-bit (palette index, or the luma
// levels themselves in luma-only 8-bit states), 16-bit, 24-bit and 32-bit
// output at normal or double width, top-down or bottom-up. Four pixels are
// written per group (two chroma words); the 8- and 16-bit top-down writers
// count groups to each 64 KB boundary and pass the address to the window
// hook there. Used by the draw entry and the tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qeldrv32/qeldrv32.h"

namespace kelvra::qeldrv32::core {

enum class PixelFormat { Index8, Luma8, Rgb16, Rgb24, Rgb32 };

struct DrawJob {
    PixelFormat format = PixelFormat::Rgb16;
    const std::uint8_t* luma = nullptr;
    const std::uint8_t* chroma = nullptr;  // unused by Luma8
    const std::uint8_t* table = nullptr;   // unused by Luma8; entries of 1, 2 or 4 bytes
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t* destination = nullptr;
    std::size_t pitch = 0;  // output pixels from one picture row to the next (doubled at double width)
    bool doubleWidth = false;
    bool bottomUp = false;
    QelWindowHook hook = nullptr;  // null = the default rule
};

// Bytes one output pixel takes in the format.
unsigned bytesPerPixel(PixelFormat format);

void drawPicture(const DrawJob& job);

}  // namespace kelvra::qeldrv32::core
