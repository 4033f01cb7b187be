// The demo movie's scenes and sound (see demo_scenes.h). Scene 0: a disc
// orbiting over soft waves; scene 1: sliding colour bars with a bouncing
// square; scene 2: a rotating colour wheel. Smooth shapes and flat areas
// show off both chroma modes of the codec.
#include "tools/qelenc/demo/demo_scenes.h"

#include <algorithm>
#include <cmath>

namespace kelvra::tools::qelenc::demo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Clamps before casting, so shading that goes negative or above 255 saturates rather than
// wrapping; fractions truncate.
std::uint8_t clampByte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

// Callers keep x < width and y < height; the pixel's three bytes start at 3 * (y * width + x).
void put(Picture& p, std::uint32_t x, std::uint32_t y, double r, double g, double b) {
    std::uint8_t* px = &p.rgb[3 * (std::size_t(y) * p.width + x)];
    px[0] = clampByte(r);
    px[1] = clampByte(g);
    px[2] = clampByte(b);
}

// The disc centre circles a quarter of each dimension around the middle, taking one turn per 2
// seconds of t. Pixels within radius 30 are solid yellow. The rest sum two moving sines into a
// wave between -2 and 2 that shades a blue; wave = 2 gives (70, 130, 230).
void orbitScene(Picture& p, double t) {
    const double cx = p.width / 2.0 + p.width / 4.0 * std::cos(t * 2 * kPi / 2.0);
    const double cy = p.height / 2.0 + p.height / 4.0 * std::sin(t * 2 * kPi / 2.0);
    for (std::uint32_t y = 0; y < p.height; ++y)
        for (std::uint32_t x = 0; x < p.width; ++x) {
            const double dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy < 30.0 * 30.0) {
                put(p, x, y, 240, 200, 40);
                continue;
            }
            const double wave = std::sin((x + 40 * t) / 19.0) + std::sin((y - 30 * t) / 23.0);
            put(p, x, y, 30 + 20 * wave, 70 + 30 * wave, 150 + 40 * wave);
        }
}

// Seven bars scroll by 60 pixels per second, picked by ((x + shift) * 7 / width) % 7, and darken
// by 0.6 at the top, rising toward 1.0 lower down. A 48-pixel dark square moves right at 90 pixels
// per second, wrapping over width - 48. It also bounces with sy = (height - 48) * (1 - |sin(pi
// t)|), so it sits at the bottom whenever t is a whole number.
void barsScene(Picture& p, double t) {
    static const double kBars[7][3] = {{230, 230, 230}, {230, 230, 30}, {30, 230, 230}, {30, 230, 30},
                                       {230, 30, 230},  {230, 30, 30},  {30, 30, 230}};
    const std::uint32_t shift = static_cast<std::uint32_t>(t * 60);
    const double bounce = std::fabs(std::sin(t * kPi));
    const std::uint32_t sx = static_cast<std::uint32_t>(t * 90) % (p.width - 48);
    const std::uint32_t sy = static_cast<std::uint32_t>((p.height - 48) * (1 - bounce));
    for (std::uint32_t y = 0; y < p.height; ++y)
        for (std::uint32_t x = 0; x < p.width; ++x) {
            if (x >= sx && x < sx + 48 && y >= sy && y < sy + 48) {
                put(p, x, y, 20, 20, 20);
                continue;
            }
            const double* c = kBars[((x + shift) * 7 / p.width) % 7];
            const double shade = 0.6 + 0.4 * y / p.height;
            put(p, x, y, c[0] * shade, c[1] * shade, c[2] * shade);
        }
}

// Hue follows the angle around the centre, rotating by pi per second, with three cosines 120
// degrees apart for R, G and B. The radius is measured in half-heights: full brightness inside r <
// 1, then 0.6 just outside, fading linearly to black at r = 1.6.
void wheelScene(Picture& p, double t) {
    for (std::uint32_t y = 0; y < p.height; ++y)
        for (std::uint32_t x = 0; x < p.width; ++x) {
            const double dx = x - p.width / 2.0, dy = y - p.height / 2.0;
            const double r = std::sqrt(dx * dx + dy * dy) / (p.height / 2.0);
            const double a = std::atan2(dy, dx) + t * kPi;
            const double fade = r < 1 ? 1 : std::max(0.0, 1.6 - r);
            put(p, x, y, fade * (128 + 110 * std::cos(a)), fade * (128 + 110 * std::cos(a - 2 * kPi / 3)),
                fade * (128 + 110 * std::cos(a + 2 * kPi / 3)));
        }
}

}  // namespace

Picture scenePicture(std::uint32_t frame) {
    Picture p{kWidth, kHeight, std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight * 3)};
    // Frames past the last scene keep drawing the last scene while t keeps growing. t is seconds
    // into the current scene; frame kFramesPerScene + 5 is scene 1 at 5 / kRate seconds.
    const std::uint32_t scene = std::min(frame / kFramesPerScene, kSceneCount - 1);
    const double t = double(frame - scene * kFramesPerScene) / kRate;
    switch (scene) {
    case 0: orbitScene(p, t); break;
    case 1: barsScene(p, t); break;
    default: wheelScene(p, t); break;
    }
    return p;
}

// Produces 16-bit little-endian samples on one channel, low byte first. Each scene gets perScene
// samples, matching its frames' duration. The three chord sines are averaged and scaled by 9000,
// so peaks stay within ±9000, well inside int16. Each scene ramps in and out over kSampleRate / 20
// samples via the envelope.
std::vector<std::uint8_t> soundtrack() {
    static const double kChords[kSceneCount][3] = {{261.63, 329.63, 392.00},   // C major
                                                   {293.66, 349.23, 440.00},   // D minor
                                                   {196.00, 246.94, 293.66}};  // G major
    const std::size_t perScene = std::size_t(kSampleRate) * kFramesPerScene / kRate;
    const std::size_t fade = kSampleRate / 20;
    std::vector<std::uint8_t> out;
    out.reserve(perScene * kSceneCount * 2);
    for (std::uint32_t scene = 0; scene < kSceneCount; ++scene)
        for (std::size_t i = 0; i < perScene; ++i) {
            const double s = double(i) / kSampleRate;
            double v = 0;
            for (double f : kChords[scene]) v += std::sin(2 * kPi * f * s);
            const double envelope = std::min({1.0, double(i) / fade, double(perScene - i) / fade});
            const auto sample = static_cast<std::int16_t>(std::lround(v / 3 * envelope * 9000));
            out.push_back(static_cast<std::uint8_t>(sample & 0xFF));
            out.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(sample) >> 8) & 0xFF));
        }
    return out;
}

}  // namespace kelvra::tools::qelenc::demo
