// RGB <-> plane conversion (see colour_model.h). The decoder's colours are
// Y + dr, Y + dg, Y + db with Y = 4 * luma, dr = 8a - 128, db = 8b - 128 and
// dg = -130 dr / 256 - 50 db / 256, so Y is the usual weighted luma
// (0.299 R + 0.587 G + 0.114 B) and the chroma levels are R - Y and B - Y.
#include "tools/qelenc/colour_model.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvra::tools::qelenc {

namespace {

int clampByte(int v) { return std::clamp(v, 0, 255); }

// Indexed as a * 2048 + b * 64 + y, with a 5-bit red level a, a 5-bit blue level b and a 6-bit
// luma y, so all 65536 entries are filled. It is built once, on first call. For example, a = b =
// 16 gives dr = db = dg = 0, a grey of 4y, so y = 63 gives (252, 252, 252).
const std::array<Rgb, 65536>& colourTable() {
    static const auto table = [] {
        std::array<Rgb, 65536> t{};
        for (int a = 0; a < 32; ++a)
            for (int b = 0; b < 32; ++b) {
                const int dr = 8 * a - 128;
                const int db = 8 * b - 128;
                const int dg = (-130 * dr) / 256 - (50 * db) / 256;
                for (int y = 0; y < 64; ++y) {
                    const int Y = 4 * y;
                    t[a * 2048 + b * 64 + y] = {std::uint8_t(clampByte(Y + dr)), std::uint8_t(clampByte(Y + dg)),
                                                std::uint8_t(clampByte(Y + db))};
                }
            }
        return t;
    }();
    return table;
}

// bestLuma tries up to this many levels on each side of the weighted luma, clipped to 0..63.
constexpr int kLumaSearch = 8;

// Where the chroma range cannot reach a colour, another luma level often
// comes closer than the plain weighted one.
std::uint8_t bestLuma(std::uint16_t chroma, std::uint8_t start, const std::uint8_t* rgb) {
    // chroma already holds the two levels above the low six bits, so OR-ing y selects the table
    // entry. The first level with the smallest squared RGB error wins, so ties favour the lower
    // luma.
    const auto& table = colourTable();
    int best = start, bestError = -1;
    for (int y = std::max(0, start - kLumaSearch); y <= std::min(63, start + kLumaSearch); ++y) {
        const Rgb c = table[chroma | y];
        const int dr = c.r - rgb[0], dg = c.g - rgb[1], db = c.b - rgb[2];
        const int error = dr * dr + dg * dg + db * db;
        if (bestError < 0 || error < bestError) {
            bestError = error;
            best = y;
        }
    }
    return std::uint8_t(best);
}

}  // namespace

Rgb colourOfIndex(std::uint16_t index) { return colourTable()[index]; }

// Works in two passes. First it finds each pixel's weighted luma in quarter units and a rounded
// 6-bit level. Then, for each 2 x 2 block, it averages R - Y and B - Y into 5-bit levels and packs
// them with chromaWord. Finally it re-picks each pixel's luma against that packed chroma with
// bestLuma. ch rounds up, so with an odd height the last block row covers one picture row.
qeldrv32::encode::Planes planesFromRgb(const RgbImage& image) {
    const std::uint32_t w = image.width, h = image.height;
    auto planes = qeldrv32::encode::Planes::blank(w, h);
    std::vector<int> luma4(std::size_t(w) * h);  // 4 * Y with two extra bits of precision
    for (std::size_t i = 0; i < luma4.size(); ++i) {
        const std::uint8_t* p = &image.pixels[3 * i];
        // The weights sum to 4095, close to 4 * 1024. White gives (4095 * 255 + 512) >> 10 = 1020,
        // and (1020 + 8) >> 4 = 64, which is capped at 63.
        luma4[i] = (1224 * p[0] + 2404 * p[1] + 467 * p[2] + 512) >> 10;  // 4 * (0.299, 0.587, 0.114)
        planes.luma[i] = std::uint8_t(std::min(63, (luma4[i] + 8) >> 4));
    }
    const std::uint32_t cw = w / 2, ch = (h + 1) / 2;
    for (std::uint32_t by = 0; by < ch; ++by)
        for (std::uint32_t bx = 0; bx < cw; ++bx) {
            // n counts only pixels inside the picture, so a block on an odd last row averages 2
            // pixels, not 4.
            int sumR = 0, sumB = 0, n = 0;
            for (std::uint32_t y = 2 * by; y < std::min(h, 2 * by + 2); ++y)
                for (std::uint32_t x = 2 * bx; x < 2 * bx + 2; ++x) {
                    const std::size_t i = std::size_t(y) * w + x;
                    const std::uint8_t* p = &image.pixels[3 * i];
                    sumR += 4 * p[0] - luma4[i];
                    sumB += 4 * p[2] - luma4[i];
                    ++n;
                }
            // level = (difference + 128) / 8, with the sums in quarter units over n pixels.
            const auto level = [n](int sum) {
                return std::clamp(int(std::lround((double(sum) / (4.0 * n) + 128.0) / 8.0)), 0, 31);
            };
            const std::uint16_t word = qeldrv32::encode::chromaWord(level(sumR), level(sumB));
            planes.chroma[std::size_t(by) * cw + bx] = word;
            for (std::uint32_t y = 2 * by; y < std::min(h, 2 * by + 2); ++y)
                for (std::uint32_t x = 2 * bx; x < 2 * bx + 2; ++x) {
                    const std::size_t i = std::size_t(y) * w + x;
                    planes.luma[i] = bestLuma(word, planes.luma[i], &image.pixels[3 * i]);
                }
        }
    return planes;
}

// Each pixel ORs its block's chroma word with its own luma and looks up the same table
// planesFromRgb searched, so the result matches what that search measured.
RgbImage rgbFromPlanes(const qeldrv32::encode::Planes& planes) {
    RgbImage image{planes.width, planes.height, std::vector<std::uint8_t>(std::size_t(planes.width) * planes.height * 3)};
    const std::uint32_t cw = planes.width / 2;
    for (std::uint32_t y = 0; y < planes.height; ++y)
        for (std::uint32_t x = 0; x < planes.width; ++x) {
            const std::size_t i = std::size_t(y) * planes.width + x;
            const std::uint16_t index = std::uint16_t(planes.chroma[std::size_t(y / 2) * cw + x / 2] | planes.luma[i]);
            const Rgb c = colourOfIndex(index);
            image.pixels[3 * i] = c.r;
            image.pixels[3 * i + 1] = c.g;
            image.pixels[3 * i + 2] = c.b;
        }
    return image;
}

// Compares only the bytes both pictures have. Each difference is at most 255, so its square fits
// in int before it is widened.
std::uint64_t squaredError(const RgbImage& a, const RgbImage& b) {
    std::uint64_t sum = 0;
    const std::size_t n = std::min(a.pixels.size(), b.pixels.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int d = int(a.pixels[i]) - int(b.pixels[i]);
        sum += std::uint64_t(d * d);
    }
    return sum;
}

}  // namespace kelvra::tools::qelenc
