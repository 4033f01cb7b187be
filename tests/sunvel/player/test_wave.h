// A PCM WAV for the player's tests, made byte by byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kelvra::sunvel::player::test {

// A 22,050 Hz mono 16-bit WAV of `frames` movie frames at 10 frames/s; every
// byte of frame f is 200 + f.
inline std::vector<std::uint8_t> makeWave(std::uint32_t frames) {
    const std::uint32_t frameBytes = 4410;
    std::vector<std::uint8_t> w(44 + std::size_t(frames) * frameBytes);
    auto u32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) w[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    auto tag = [&](std::size_t at, const char* t) {
        for (int i = 0; i < 4; ++i) w[at + std::size_t(i)] = std::uint8_t(t[i]);
    };
    tag(0, "RIFF");
    u32(4, 36 + frames * frameBytes);
    tag(8, "WAVE");
    tag(12, "fmt ");
    u32(16, 16);
    u32(20, 0x00010001);  // PCM, mono
    u32(24, 22050);
    u32(28, 44100);
    u32(32, 0x00100002);  // block 2, 16 bits
    tag(36, "data");
    u32(40, frames * frameBytes);
    for (std::uint32_t f = 0; f < frames; ++f)
        std::fill_n(w.begin() + std::ptrdiff_t(44 + std::size_t(f) * frameBytes), frameBytes, std::uint8_t(200 + f));
    return w;
}

}  // namespace kelvra::sunvel::player::test
