// Colour lookup tables: channel placement from a pixel mask, the 16-bit and
// 32-bit table builders (luma curve, saturation, grey in luma-only states)
// and the unpacking of the packed 8-bit table. Index bits: 11-15 red
// difference, 6-10 blue difference, 0-5 luma. Used by DrvSetTable; the
// drawing reads the result.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvra::qeldrv32::core {

inline constexpr std::size_t kTableEntries = 65536;

struct ChannelPlacement {
    unsigned rightShift = 0;  // r: bits dropped from the 8-bit value
    unsigned leftShift = 0;   // l: position of what is left in the pixel
    int bias = 0;             // half a step of the dropped bits
};

ChannelPlacement placeChannel(std::uint32_t mask);

struct TableParameters {
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    const std::uint8_t* curve = nullptr;  // 256 bytes, every fourth read; null = 4 x luma
    std::uint32_t saturation = 0;         // low 8 bits count
    bool lumaOnly = false;
};

// The colour differences of one (red, blue) difference-level pair.
struct ColourShift {
    int dr = 0;
    int dg = 0;
    int db = 0;
};
ColourShift colourShift(unsigned redLevel, unsigned blueLevel, std::uint32_t saturation);

// The entry for one index, as the builders compute it.
std::uint32_t tableEntry(const TableParameters& p, unsigned index);

// Writes 65,536 little-endian entries of 2 or 4 bytes at `table`.
void buildTable16(std::uint8_t* table, const TableParameters& p);
void buildTable32(std::uint8_t* table, const TableParameters& p);

// Unpacks a packed 8-bit table into the 65,536 bytes at `table`; returns the
// bytes produced.
std::size_t unpackTable8(std::uint8_t* table, const std::uint8_t* packed);

}  // namespace kelvra::qeldrv32::core
