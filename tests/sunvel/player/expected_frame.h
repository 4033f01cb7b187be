// The frame buffer the player should hold for frame N of a test movie,
// computed with the codec tests' plain reference decoder: decode forward
// from the key frame at or before N (quick, as a seek does), N itself in
// full, and draw bottom-up as the player's buffer lays it out.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/qellib/test_movie.h"

namespace kelvra::sunvel::player::test {

struct ExpectedSettings {
    int depth = 16;
    bool is565 = false;
    bool fast = false;
    bool subtitles = false;
    bool seekQuick = true;  // frames before N decoded quick, as a seek does
    std::uint32_t fullBelow = 0;  // ... except those below this, shown during play
};

struct ExpectedFrame {
    std::vector<std::uint8_t> pixels;       // (h + 38) rows, bottom-up, band first
    std::vector<std::uint8_t> colourTable;  // 1,024 bytes in 8-bit mode
};

ExpectedFrame expectedFrame(const qellib::test::TestMovieLayout& layout,
                            const std::vector<std::vector<std::uint8_t>>& frames, std::uint32_t frame,
                            const ExpectedSettings& settings);

std::uint32_t le32(const std::uint8_t* at);

}  // namespace kelvra::sunvel::player::test
