// Bitmaps the window tests write: 24-bit BMP files whose every pixel comes
// from a function, so a snapshot's pixel can be checked against the art
// it should show at that place.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kelvra::ventrix::frontend::qt::test {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

using PixelFunction = std::function<Rgb(int x, int y)>;

// A bottom-up 24-bit BMP file.
std::vector<std::uint8_t> makeBmp24(int width, int height, const PixelFunction& pixel);

// A backdrop whose pixels all differ from the buttons' solid colours.
inline Rgb backdropPixel(int x, int y) {
    return {static_cast<std::uint8_t>(x & 0x7f), static_cast<std::uint8_t>(y & 0x7f), 0x40};
}

}  // namespace kelvra::ventrix::frontend::qt::test
