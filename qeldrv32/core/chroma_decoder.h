// Chroma plane updates from a frame's chroma block: the version-4 in-place
// conversion of byte-pair tables to chroma words, full mode (one index per
// chroma word) and block mode (one index per 4 x 4 pixels, 0 = keep, with
// the rows below the grid copied from its last row). Used by the frame
// decoder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvra::qeldrv32::core {

// Rewrites the first (count & 0xFF) byte pairs (blue, red) at `entries` as
// little-endian chroma words, in place.
void convertVersion4Table(std::uint8_t* entries, std::uint32_t count);

// The chroma word of a pair: levels below 128 are lowered by 2 (not below
// 0), then red's top five bits go to bits 11-15 and blue's to bits 6-10.
std::uint16_t version4ChromaWord(std::uint8_t blue, std::uint8_t red);

struct ChromaPlane {
    std::uint8_t* words;  // little-endian 16-bit words, (width / 2) a row
    std::uint32_t width;  // picture width and height in pixels
    std::uint32_t height;
    std::size_t wordCount() const { return std::size_t(width / 2) * ((height + 1) / 2); }
};

// `tableBase` points at the word before entry 1, so index k reads the word at
// tableBase + 2k.
void applyFullChroma(const ChromaPlane& plane, const std::uint8_t* tableBase,
                     const std::uint8_t* indices, std::size_t n);
void applyBlockChroma(const ChromaPlane& plane, const std::uint8_t* tableBase,
                      const std::uint8_t* indices);

}  // namespace kelvra::qeldrv32::core
