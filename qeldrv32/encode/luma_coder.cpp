// Intra and delta luma coding. Odd columns start from the decoder's
// interpolation and get the smallest even step (mod 64) toward the target;
// targets of the other parity end one level below.
#include "qeldrv32/encode/luma_coder.h"

namespace kelvra::qeldrv32::encode {

namespace {

std::uint8_t refinementFor(unsigned base, unsigned target) {
    return static_cast<std::uint8_t>(((target - base) & 63) >> 1);
}

// Interpolates the odd columns of one row from its even columns, as the
// decoder does before refinements.
void interpolateRow(std::uint8_t* row, std::uint32_t width) {
    for (std::uint32_t x = 2; x < width; x += 2) row[x - 1] = static_cast<std::uint8_t>((row[x - 2] + row[x]) / 2);
    row[width - 1] = row[width - 2];
}

// Fills refinements for the whole plane and applies them to it.
void refine(std::span<const std::uint8_t> target, std::vector<std::uint8_t>& plane, LumaCoding& out) {
    out.refinements.resize(plane.size() / 2);
    for (std::size_t t = 0; t < out.refinements.size(); ++t) {
        const std::size_t pos = 2 * t + 1;
        const std::uint8_t r = refinementFor(plane[pos], target[pos] & 63);
        out.refinements[t] = r;
        plane[pos] = static_cast<std::uint8_t>((plane[pos] + 2 * r) & 63);
    }
}

}  // namespace

LumaCoding codeIntraLuma(std::span<const std::uint8_t> target, std::uint32_t width,
                         std::uint32_t height, std::vector<std::uint8_t>& plane) {
    LumaCoding out;
    out.symbols.reserve(std::size_t(width) * height / 2);
    plane.assign(std::size_t(width) * height, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* src = target.data() + std::size_t(y) * width;
        std::uint8_t* row = plane.data() + std::size_t(y) * width;
        const std::uint8_t* above = y ? row - width : nullptr;
        for (std::uint32_t x = 0; x < width; x += 2) {
            const unsigned v = (src[x] & 63) >> 1;
            unsigned predicted = 0;
            if (above) predicted = above[x] >> 1;
            else if (x) predicted = row[x - 2] >> 1;
            out.symbols.push_back(static_cast<std::uint8_t>((v - predicted) & 31));
            row[x] = static_cast<std::uint8_t>(2 * v);
        }
        // Intra interpolation is v + v', the same as the rounded-down average of 2v and 2v'.
        interpolateRow(row, width);
    }
    refine(target, plane, out);
    return out;
}

LumaCoding codeDeltaLuma(std::span<const std::uint8_t> target, std::uint32_t width,
                         std::uint32_t height, std::vector<std::uint8_t>& plane) {
    LumaCoding out;
    out.symbols.reserve(std::size_t(width) * height / 2);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* src = target.data() + std::size_t(y) * width;
        std::uint8_t* row = plane.data() + std::size_t(y) * width;
        for (std::uint32_t x = 0; x < width; x += 2) {
            const unsigned s = (((src[x] & 63u) - row[x]) & 63) >> 1;
            out.symbols.push_back(static_cast<std::uint8_t>(s));
            row[x] = static_cast<std::uint8_t>((row[x] + 2 * s) & 63);
        }
        interpolateRow(row, width);
    }
    refine(target, plane, out);
    return out;
}

std::size_t usefulRefinementLength(std::span<const std::uint8_t> refinements) {
    std::size_t n = refinements.size();
    while (n > 0 && refinements[n - 1] == 0) --n;
    return (n + 1) & ~std::size_t(1);
}

}  // namespace kelvra::qeldrv32::encode
