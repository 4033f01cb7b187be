// Channel placement and the 16/32-bit lookup-table builders.
#include <gtest/gtest.h>

#include <random>

#include "common/base/byte_reader.h"
#include "qeldrv32/core/lookup_table.h"
#include "tests/qeldrv32/support/reference.h"

namespace kelvra::qeldrv32::core {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The cases pin the mask rule: bits are counted from the lowest set bit up to the first clear bit,
// rightShift is 8 minus that width (never below 0), leftShift is the lowest bit plus any width
// past 8, and bias is half the dropped step. For 0x3FF00000 the width is 10 and the lowest bit 20,
// so r = 0, l = 22 and bias 0.
TEST(LookupTable, ChannelPlacement) {
    struct Case {
        std::uint32_t mask;
        unsigned r, l;
        int bias;
    } cases[] = {
        {0xF800, 3, 11, 4},   {0x07E0, 2, 5, 2},     {0x001F, 3, 0, 4},      {0xFF0000, 0, 16, 0},
        {0xFF, 0, 0, 0},      {0x3FF00000, 0, 22, 0}, {0x80000000, 7, 31, 64}, {0, 8, 32, 128},
        {0x7C00, 3, 10, 4},   {0x00F0F000, 4, 12, 8},  // counting stops at the first gap
    };
    for (const auto& c : cases) {
        const auto p = placeChannel(c.mask);
        EXPECT_EQ(p.rightShift, c.r) << std::hex << c.mask;
        EXPECT_EQ(p.leftShift, c.l) << std::hex << c.mask;
        EXPECT_EQ(p.bias, c.bias) << std::hex << c.mask;
    }
}

// Halving the saturation from 255 to 127 halves dr from 120 to 60, and the pair (16, 16) gives no
// shift at all.
TEST(LookupTable, ColourShifts) {
    auto d = colourShift(31, 0, 255);
    EXPECT_EQ(d.dr, 120);
    EXPECT_EQ(d.db, -128);
    EXPECT_EQ(d.dg, -35);
    EXPECT_EQ(colourShift(31, 0, 127).dr, 60);
    EXPECT_EQ(colourShift(31, 0, 255 + 256).dr, 120);  // only the low 8 bits count
    d = colourShift(16, 16, 255);
    EXPECT_EQ(d.dr, 0);
    EXPECT_EQ(d.dg, 0);
    EXPECT_EQ(d.db, 0);
    EXPECT_EQ(colourShift(0, 0, 0).dr, 0);  // s = 1: -128 / 256 truncates to 0
}

TEST(LookupTable, Rgb565NeutralEntries) {
    Bytes table(2 * kTableEntries);
    buildTable16(table.data(), {0xF800, 0x07E0, 0x001F, nullptr, 255, false});
    // Index layout: the first chroma value times 2048, the second times 64, and luma in the low 6
    // bits, with 16 and 16 as the neutral pair.
    const unsigned neutral = 16 * 2048 + 16 * 64;
    // At neutral chroma the entries run from 0x0000 at luma 0 through 0x8410 at 32 to 0xFFFF at
    // 63.
    EXPECT_EQ(loadUint16LE(&table[2 * (neutral + 0)]), 0x0000);
    EXPECT_EQ(loadUint16LE(&table[2 * (neutral + 32)]), 0x8410);
    EXPECT_EQ(loadUint16LE(&table[2 * (neutral + 63)]), 0xFFFF);
}

TEST(LookupTable, Rgb888Entry) {
    Bytes table(4 * kTableEntries);
    buildTable32(table.data(), {0xFF0000, 0xFF00, 0xFF, nullptr, 255, false});
    // 0xFC20 splits into 31 in bits 11..15, 16 in bits 6..10 and luma 32 in bits 0..5.
    EXPECT_EQ(loadUint32LE(&table[4 * 0xFC20]), 0xF84480u);
}

TEST(LookupTable, LumaOnlyTableIsGrey) {
    Bytes table(4 * kTableEntries);
    buildTable32(table.data(), {0xFF0000, 0xFF00, 0xFF, nullptr, 255, true});
    for (unsigned i = 0; i < kTableEntries; ++i) {
        // Only the low 6 index bits matter here: luma y becomes 4y in each of the three bytes.
        const unsigned y = 4 * (i & 63);
        ASSERT_EQ(loadUint32LE(&table[4 * i]), (y << 16) | (y << 8) | y) << i;
    }
}

TEST(LookupTable, CurveGivesBrightness) {
    std::uint8_t curve[256];
    for (int i = 0; i < 256; ++i) curve[i] = std::uint8_t(255 - i);
    Bytes table(4 * kTableEntries);
    buildTable32(table.data(), {0xFF0000, 0xFF00, 0xFF, curve, 255, true});
    // With lumaOnly the curve sets the brightness, read at four times the luma: index 0 reads
    // curve[0] = 255.
    EXPECT_EQ(loadUint32LE(&table[4 * 0]), 0xFFFFFFu);
    EXPECT_EQ(loadUint32LE(&table[4 * 1]), 0xFBFBFBu);  // curve[4] = 251
}

TEST(LookupTable, BuildersMatchTheFormulaOnRandomParameters) {
    std::mt19937 rng(9);
    std::uint8_t curve[256];
    for (auto& c : curve) c = std::uint8_t(rng());
    auto randomMask = [&](int maxBits) {
        // Widths 0..11 at any position; the 64-bit shift keeps width + pos above 32 defined, and
        // the final mask cuts the field to the table's width, so empty, truncated and top-bit
        // masks all occur.
        const unsigned width = rng() % 12, pos = rng() % unsigned(maxBits);
        const std::uint64_t m = ((std::uint64_t(1) << width) - 1) << pos;
        return std::uint32_t(m & (maxBits == 16 ? 0xFFFF : 0xFFFFFFFF));
    };
    for (int round = 0; round < 12; ++round) {
        const bool sixteen = round % 2 == 0;
        // Rounds divisible by 3 drop the curve, rounds divisible by 5 turn on lumaOnly, and even
        // rounds build the 16-bit table.
        TableParameters p{randomMask(sixteen ? 16 : 32), randomMask(sixteen ? 16 : 32),
                               randomMask(sixteen ? 16 : 32), round % 3 ? curve : nullptr,
                               std::uint32_t(rng()), round % 5 == 0};
        const test::RefTableParams r{p.redMask, p.greenMask, p.blueMask, p.curve, p.saturation, p.lumaOnly};
        Bytes table(4 * kTableEntries);
        if (sixteen) buildTable16(table.data(), p);
        else buildTable32(table.data(), p);
        for (unsigned i = 0; i < kTableEntries; ++i) {
            const std::uint32_t expected = test::referenceEntry(r, i);
            const std::uint32_t got =
                sixteen ? loadUint16LE(&table[2 * i]) : loadUint32LE(&table[4 * i]);
            // A 16-bit table is checked against the reference entry's low 16 bits.
            ASSERT_EQ(got, sixteen ? (expected & 0xFFFF) : expected) << "round " << round << " index " << i;
        }
    }
}

}  // namespace

}  // namespace kelvra::qeldrv32::core
