// Drawn pixels to RGB (see drawn_pixels.h).
#include "tools/qeltool/drawn_pixels.h"

#include <bit>

namespace kelvra::tools::qeltool {

namespace {

class Channel {
public:
    // Shift is the position of the lowest set bit, and width is the run of ones from there. Mask
    // 0xF800 gives shift 11 and width 5. Mask 0 gives width 0, so the channel always reads 0.
    explicit Channel(std::uint32_t mask)
        : m_shift(mask ? std::countr_zero(mask) : 0), m_width(mask ? std::countr_one(mask >> m_shift) : 0) {}

    std::uint8_t extract(std::uint32_t pixel) const {
        if (m_width == 0) return 0;
        // For width 32, 1u << 32 is avoided and the mask becomes 0 - 1, which is all ones.
        const std::uint32_t v = (pixel >> m_shift) & ((m_width >= 32 ? 0 : (1u << m_width)) - 1u);
        if (m_width >= 8) return static_cast<std::uint8_t>(v >> (m_width - 8));
        std::uint32_t wide = 0;
        // Repeats the value until at least 8 bits are filled: width 5 and v=16 give 1000010000
        // (528).
        for (int filled = 0; filled < 8; filled += m_width) wide = (wide << m_width) | v;
        // Drops the bits beyond 8: width 5 fills 10 bits, extra is 2, so 528 >> 2 gives 132, and
        // v=31 gives 255.
        const int extra = ((8 + m_width - 1) / m_width) * m_width - 8;
        return static_cast<std::uint8_t>(wide >> extra);
    }

private:
    int m_shift;
    int m_width;
};

}  // namespace

std::vector<std::uint8_t> pixelsToRgb(std::span<const std::uint8_t> pixels, std::size_t count,
                                      unsigned bytesPerPixel, const ChannelMasks& masks) {
    const Channel red(masks.red), green(masks.green), blue(masks.blue);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(count * 3);
    // Stops after count pixels, or earlier when pixels has no further whole pixel.
    for (std::size_t i = 0; i < count && (i + 1) * bytesPerPixel <= pixels.size(); ++i) {
        std::uint32_t pixel = 0;
        // Bytes are assembled little-endian: the first byte is the lowest 8 bits.
        for (unsigned b = 0; b < bytesPerPixel; ++b) pixel |= std::uint32_t(pixels[i * bytesPerPixel + b]) << (8 * b);
        rgb.push_back(red.extract(pixel));
        rgb.push_back(green.extract(pixel));
        rgb.push_back(blue.extract(pixel));
    }
    return rgb;
}

}  // namespace kelvra::tools::qeltool
