// Chroma coding for the frame encoder: a table of at most 255 chroma values
// and one index per chroma word (full mode) or per 4 x 4 block (block mode,
// 0 = keep the block). Version 4 stores the table as (blue, red) byte pairs
// that the decoder converts to words. Carries the decoder's chroma plane.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kelvra::qeldrv32::encode {

inline constexpr unsigned kMaxChromaEntries = 255;

struct ChromaCoding {
    bool blockMode = false;
    std::vector<std::uint16_t> table;   // chroma words, entry k at table[k - 1]
    std::vector<std::uint8_t> indices;  // unpacked index stream
};

// Full mode: every word of `plane` becomes its target.
ChromaCoding codeFullChroma(std::span<const std::uint16_t> target, std::vector<std::uint16_t>& plane);

// Block mode: each 4 x 4 block takes one value (the most common of its four
// words); blocks already holding it are kept. `plane` is updated as decoded.
ChromaCoding codeBlockChroma(std::span<const std::uint16_t> target, std::uint32_t width,
                             std::uint32_t height, std::vector<std::uint16_t>& plane);

// The table as stored in a frame of the given version (16-bit words, or the
// version-4 byte pairs that convert back to the same words).
std::vector<std::uint8_t> storedChromaTable(std::span<const std::uint16_t> table, std::uint32_t version);

// The version-4 (blue, red) byte of one 5-bit level, chosen so that the
// decoder's conversion gives back the level exactly.
std::uint8_t version4Level(unsigned level5);

}  // namespace kelvra::qeldrv32::encode
