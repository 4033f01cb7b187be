// Lookup-table construction (see lookup_table.h).
#include "qeldrv32/core/lookup_table.h"

#include <algorithm>

#include "common/base/byte_reader.h"
#include "qeldrv32/core/packed_stream.h"

namespace kelvra::qeldrv32::core {

namespace {

// The three placements are computed once per table, not per entry.
struct Placements {
    ChannelPlacement red, green, blue;
};

Placements placements(const TableParameters& p) {
    return {placeChannel(p.redMask), placeChannel(p.greenMask), placeChannel(p.blueMask)};
}

inline int clampChannel(int v) { return v <= 0 ? 0 : v >= 255 ? 255 : v; }

// Adds the rounding bias, clamps to 0..255, drops rightShift bits and moves the rest to leftShift.
// For mask 0xF800 (shift 3, position 11, bias 4), a value of 200 gives (204 >> 3) << 11 = 25 <<
// 11.
inline std::uint32_t place(int value, const ChannelPlacement& c) {
    // A zero mask places its channel at bit 32: nothing of it shows.
    if (c.leftShift >= 32) return 0;
    return (std::uint32_t(clampChannel(value + c.bias)) >> c.rightShift) << c.leftShift;
}

// Luma runs 0..63, so only curve[0], curve[4] .. curve[252] are read; without a curve the result
// is 0..252.
inline int brightness(const TableParameters& p, unsigned luma) {
    return p.curve ? p.curve[4 * luma] : int(4 * luma);
}

// One (red, blue) row of 64 entries.
template <typename Store>
void buildRow(const TableParameters& p, const Placements& pl, unsigned a, unsigned b, Store store) {
    // Luma-only states use a zero shift, so all three channels get the same value, which is grey.
    const ColourShift d = p.lumaOnly ? ColourShift{} : colourShift(a, b, p.saturation);
    // The base matches the index bits: red level times 2048 (bits 11-15) plus blue level times 64
    // (bits 6-10).
    const std::size_t base = std::size_t(a) * 2048 + std::size_t(b) * 64;
    for (unsigned y = 0; y < 64; ++y) {
        const int Y = brightness(p, y);
        store(base + y, place(Y + d.dr, pl.red) | place(Y + d.dg, pl.green) | place(Y + d.db, pl.blue));
    }
}

// 32 x 32 rows of 64 entries fill all 65,536 indices.
template <typename Store>
void buildTable(const TableParameters& p, Store store) {
    const Placements pl = placements(p);
    for (unsigned a = 0; a < 32; ++a)
        for (unsigned b = 0; b < 32; ++b) buildRow(p, pl, a, b, store);
}

}  // namespace

ChannelPlacement placeChannel(std::uint32_t mask) {
    // A zero mask gives position 32 and width 0, so rightShift is 8 and leftShift is 32, which
    // place() turns into nothing.
    const unsigned position = mask == 0 ? 32 : unsigned(__builtin_ctz(mask));
    unsigned width = 0;
    while (position + width < 32 && (mask >> (position + width)) & 1) ++width;
    ChannelPlacement c;
    // Fields up to 8 bits keep the top width bits of the value. Wider fields put the 8 bits at the
    // top of the field: mask 0x3FF gives rightShift 0 and leftShift 2.
    if (width <= 8) {
        c.rightShift = 8 - width;
        c.leftShift = position;
    } else {
        c.rightShift = 0;
        c.leftShift = position + width - 8;
    }
    // The bias is half a dropped step for rounding: rightShift 3 gives 4.
    c.bias = c.rightShift > 0 ? 1 << (c.rightShift - 1) : 0;
    return c;
}

ColourShift colourShift(unsigned redLevel, unsigned blueLevel, std::uint32_t saturation) {
    // s runs 1..256. Level 16 is neutral; level 0 with s = 256 gives dr = -128, and level 31 gives
    // 120.
    const int s = int(saturation & 0xFF) + 1;
    ColourShift d;
    d.dr = (s * (8 * int(redLevel) - 128)) / 256;
    d.db = (s * (8 * int(blueLevel) - 128)) / 256;
    // Green moves against red and blue with weights 130/256 and 50/256, each truncated toward
    // zero: dr = -128, db = 0 gives dg = 65.
    d.dg = (-130 * d.dr) / 256 - (50 * d.db) / 256;
    return d;
}

std::uint32_t tableEntry(const TableParameters& p, unsigned index) {
    const Placements pl = placements(p);
    const unsigned a = (index >> 11) & 31, b = (index >> 6) & 31, y = index & 63;
    const ColourShift d = p.lumaOnly ? ColourShift{} : colourShift(a, b, p.saturation);
    const int Y = brightness(p, y);
    return place(Y + d.dr, pl.red) | place(Y + d.dg, pl.green) | place(Y + d.db, pl.blue);
}

void buildTable16(std::uint8_t* table, const TableParameters& p) {
    buildTable(p, [table](std::size_t i, std::uint32_t v) {
        // Only the low 16 bits of each entry are stored.
        kelvra::storeUint16LE(table + 2 * i, static_cast<std::uint16_t>(v));
    });
}

void buildTable32(std::uint8_t* table, const TableParameters& p) {
    buildTable(p, [table](std::size_t i, std::uint32_t v) { kelvra::storeUint32LE(table + 4 * i, v); });
}

std::size_t unpackTable8(std::uint8_t* table, const std::uint8_t* packed) {
    // It may produce fewer than 65,536 bytes; the caller gets the count.
    return unpackStream(packed, table, kTableEntries);
}

}  // namespace kelvra::qeldrv32::core
