// A picture as the Qel decoder holds it: a 6-bit luma plane and a chroma
// plane of ready index words (red level << 11 | blue level << 6), one word
// per 2 x 2 block. The encoder takes its targets in this form and keeps the
// decoder's planes in it.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvra::qeldrv32::encode {

struct Planes {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> luma;     // width * height levels 0..63
    std::vector<std::uint16_t> chroma;  // (width / 2) * ((height + 1) / 2) words

    static Planes blank(std::uint32_t width, std::uint32_t height) {
        Planes p;
        p.width = width;
        p.height = height;
        p.luma.assign(std::size_t(width) * height, 0);
        p.chroma.assign(chromaWords(width, height), 0);
        return p;
    }
    static std::size_t chromaWords(std::uint32_t width, std::uint32_t height) {
        return std::size_t(width / 2) * ((height + 1) / 2);
    }
};

inline constexpr std::uint16_t chromaWord(unsigned redLevel, unsigned blueLevel) {
    return static_cast<std::uint16_t>(((redLevel & 31) << 11) | ((blueLevel & 31) << 6));
}

}  // namespace kelvra::qeldrv32::encode
