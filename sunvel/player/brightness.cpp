// The brightness curve (see brightness.h).
#include "sunvel/player/brightness.h"

#include <algorithm>
#include <cmath>

namespace kelvra::sunvel::player {

BrightnessTable buildBrightnessTable(int brightness) {
    const double x = brightness <= 0 ? 1.0 : double(brightness);
    const double g = 64.0 / x;
    BrightnessTable table{};
    double level = 0.0;  // i / 256, built by steps of 1/256 as the original sums it
    for (int i = 0; i < 256; ++i) {
        const double v = std::floor(256.0 * std::pow(level, g) + 0.5);
        table[i] = std::uint8_t(std::min(253.0, v));
        level += 1.0 / 256.0;
    }
    return table;
}

}  // namespace kelvra::sunvel::player
