// The encoder's colour model and palette tables (its picture readers are
// common/image's, tested there).
#include <gtest/gtest.h>

#include "common/lz/lz.h"
#include "tools/qelenc/colour_model.h"
#include "tools/qelenc/palette_table.h"

namespace kelvra::tools::qelenc {
namespace {

// Builds a w by h image of packed r,g,b triples, with all w*h pixels the same colour.
RgbImage solid(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    RgbImage image{w, h, {}};
    for (std::uint32_t i = 0; i < w * h; ++i) image.pixels.insert(image.pixels.end(), {r, g, b});
    return image;
}

struct ColourCase {
    std::uint8_t r, g, b;
    int tolerance;  // largest channel error after the round trip
};

class ColourRoundTrip : public ::testing::TestWithParam<ColourCase> {};

// Sends a uniform 8x4 image through planesFromRgb and rgbFromPlanes and bounds each channel's
// error. Black and 252 grey must come back exactly, mid grey within 2, white within 3, and the
// saturated colours within 6.
TEST_P(ColourRoundTrip, ComesBackClose) {
    const auto c = GetParam();
    const auto image = solid(8, 4, c.r, c.g, c.b);
    const auto back = rgbFromPlanes(planesFromRgb(image));
    // i % 3 gives the channel (0 red, 1 green, 2 blue) of byte i.
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        EXPECT_LE(std::abs(int(back.pixels[i]) - int(image.pixels[i])), c.tolerance) << "channel " << i % 3;
}

INSTANTIATE_TEST_SUITE_P(Colours, ColourRoundTrip,
                         ::testing::Values(ColourCase{0, 0, 0, 0}, ColourCase{252, 252, 252, 0},
                                           ColourCase{128, 128, 128, 2}, ColourCase{200, 60, 60, 6},
                                           ColourCase{40, 160, 90, 6}, ColourCase{90, 90, 200, 6},
                                           ColourCase{255, 255, 255, 3}));

// A grey pixel must give chroma word (16,16) everywhere. Level 100 is expected as luma 25, a
// quarter of it.
TEST(ColourModel, GreyHasNeutralChroma) {
    const auto planes = planesFromRgb(solid(4, 4, 100, 100, 100));
    for (auto word : planes.chroma) EXPECT_EQ(word, qeldrv32::encode::chromaWord(16, 16));
    for (auto level : planes.luma) EXPECT_EQ(level, 25);
}

TEST(ColourModel, MatchesTheDecodersTableEntries) {
    // Full-colour entries the decoder's table defines: 0xFC20 is R 248, G 68, B 128.
    const Rgb c = colourOfIndex(0xFC20);
    EXPECT_EQ(c.r, 248);
    EXPECT_EQ(c.g, 68);
    EXPECT_EQ(c.b, 128);
}

// Entry i of this palette is grey level i. The test expects luma y (0 to 63) at neutral chroma to
// pick entry 4*y, for example y 25 gives entry 100. The packed lookup must unpack to exactly 65536
// bytes, indexed by chroma word OR luma.
TEST(PaletteTable, MapsEachColourToTheNearestEntry) {
    std::vector<std::uint8_t> triples(768);
    for (int i = 0; i < 256; ++i) triples[3 * i] = triples[3 * i + 1] = triples[3 * i + 2] = std::uint8_t(i);
    auto palette = paletteFromRgb(triples, 4);
    ASSERT_TRUE(palette);
    EXPECT_EQ((*palette)[1023], 1);
    std::vector<std::uint8_t> table;
    const auto result = kelvra::lz::unpackToVector(packedLookupFor(*palette, 4), 65536, table);
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(table.size(), 65536u);
    const std::uint16_t neutral = qeldrv32::encode::chromaWord(16, 16);
    for (int y = 0; y < 64; ++y) EXPECT_EQ(table[neutral | y], 4 * y) << "luma " << y;
}

// Every entry is black except entry 255, which is white.
TEST(PaletteTable, SixBitPalettesAvoidTheWhiteEntry) {
    std::vector<std::uint8_t> triples(768, 0);
    triples[765] = triples[766] = triples[767] = 255;  // only entry 255 is white
    auto palette = paletteFromRgb(triples, 3);
    ASSERT_TRUE(palette);
    // With 3 as the second argument, entry 255's white converts to 63.
    EXPECT_EQ((*palette)[765], 63);
    std::vector<std::uint8_t> table;
    ASSERT_TRUE(kelvra::lz::unpackToVector(packedLookupFor(*palette, 3), 65536, table).ok());
    // Neutral chroma at luma 63 maps to entry 0 here, not to the white entry 255.
    EXPECT_EQ(table[qeldrv32::encode::chromaWord(16, 16) | 63], 0);
    // A palette of 767 bytes, one short of 256 triples, is refused.
    EXPECT_FALSE(paletteFromRgb(std::vector<std::uint8_t>(767), 4));
}

}  // namespace
}  // namespace kelvra::tools::qelenc
