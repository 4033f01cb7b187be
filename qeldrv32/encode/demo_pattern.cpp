// The demo picture: luma from two crossing waves and a bright moving disc,
// chroma from an angle field around a drifting centre.
#include "qeldrv32/encode/demo_pattern.h"

#include <algorithm>
#include <cmath>

namespace kelvra::qeldrv32::encode {

namespace {

std::uint8_t clampLevel(double v, int top) { return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v), 0, top)); }

}  // namespace

Planes demoPicture(std::uint32_t width, std::uint32_t height, unsigned frame) {
    Planes p = Planes::blank(width, height);
    const double t = frame;
    // The centre moves at different rates in x and y and stays within 20% to 80% of each
    // dimension.
    const double cx = width * (0.5 + 0.3 * std::sin(t * 0.11)), cy = height * (0.5 + 0.3 * std::cos(t * 0.07));
    // The disc radius is a sixth of the smaller side, but never below 4.
    const double radius = std::max(4.0, std::min(width, height) / 6.0);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // The waves span about 6 to 54 and the disc is 58, so the clamp to 63 only guards the
            // range.
            double v = 30 + 14 * std::sin((x + 3 * t) / 17.0) + 10 * std::cos((y - 2 * t) / 11.0);
            const double dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy < radius * radius) v = 58;
            p.luma[std::size_t(y) * width + x] = clampLevel(v, 63);
        }
    }
    const std::uint32_t rowWords = width / 2;
    for (std::uint32_t r = 0; r < (height + 1) / 2; ++r) {
        for (std::uint32_t c = 0; c < rowWords; ++c) {
            // Chroma word (r, c) is sampled at picture point (2c, 2r).
            const double angle = std::atan2(2.0 * r - cy, 2.0 * c - cx) + t * 0.2;
            const double strength = std::min(1.0, std::hypot(2.0 * r - cy, 2.0 * c - cx) / (width / 2.0));
            // Red and blue stay within 1 to 31 around 16. strength grows with distance from the
            // centre and reaches 1 at half the width.
            const auto red = clampLevel(16 + 15 * strength * std::cos(angle), 31);
            const auto blue = clampLevel(16 + 15 * strength * std::sin(angle), 31);
            p.chroma[std::size_t(r) * rowWords + c] = chromaWord(red, blue);
        }
    }
    return p;
}

FrameOptions demoFrameOptions(unsigned frame, unsigned intraInterval) {
    FrameOptions o;
    // An intraInterval of 0 makes only frame 0 intra. With interval 10, frame 11 is a delta frame
    // with no chroma and two refinement streams.
    o.intra = intraInterval == 0 ? frame == 0 : frame % intraInterval == 0;
    static constexpr ChromaMode kCycle[] = {ChromaMode::Full, ChromaMode::Block, ChromaMode::None};
    o.chroma = o.intra ? ChromaMode::Full : kCycle[frame % 3];
    o.refinementStreams = o.intra ? 1 : 1 + frame % 2;
    return o;
}

}  // namespace kelvra::qeldrv32::encode
