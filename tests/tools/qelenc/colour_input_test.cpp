// The encoder's colour model, picture readers and palette tables.
#include <gtest/gtest.h>

#include <zlib.h>

#include "common/lz/lz.h"
#include "tools/qelenc/colour_model.h"
#include "tools/qelenc/image_input.h"
#include "tools/qelenc/palette_table.h"

namespace qelenc {
namespace {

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

TEST_P(ColourRoundTrip, ComesBackClose) {
    const auto c = GetParam();
    const auto image = solid(8, 4, c.r, c.g, c.b);
    const auto back = rgbFromPlanes(planesFromRgb(image));
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        EXPECT_LE(std::abs(int(back.pixels[i]) - int(image.pixels[i])), c.tolerance) << "channel " << i % 3;
}

INSTANTIATE_TEST_SUITE_P(Colours, ColourRoundTrip,
                         ::testing::Values(ColourCase{0, 0, 0, 0}, ColourCase{252, 252, 252, 0},
                                           ColourCase{128, 128, 128, 2}, ColourCase{200, 60, 60, 6},
                                           ColourCase{40, 160, 90, 6}, ColourCase{90, 90, 200, 6},
                                           ColourCase{255, 255, 255, 3}));

TEST(ColourModel, GreyHasNeutralChroma) {
    const auto planes = planesFromRgb(solid(4, 4, 100, 100, 100));
    for (auto word : planes.chroma) EXPECT_EQ(word, qel::encode::chromaWord(16, 16));
    for (auto level : planes.luma) EXPECT_EQ(level, 25);
}

TEST(ColourModel, MatchesTheDecodersTableEntries) {
    // Full-colour entries the decoder's table defines: 0xFC20 is R 248, G 68, B 128.
    const Rgb c = colourOfIndex(0xFC20);
    EXPECT_EQ(c.r, 248);
    EXPECT_EQ(c.g, 68);
    EXPECT_EQ(c.b, 128);
}

std::vector<std::uint8_t> bmp24(const RgbImage& image) {
    const std::uint32_t stride = (image.width * 3 + 3) & ~3u;
    std::vector<std::uint8_t> f(54 + stride * image.height, 0);
    auto put32 = [&f](std::size_t at, std::uint32_t v) { for (int i = 0; i < 4; ++i) f[at + i] = std::uint8_t(v >> (8 * i)); };
    f[0] = 'B'; f[1] = 'M';
    put32(2, std::uint32_t(f.size())); put32(10, 54); put32(14, 40);
    put32(18, image.width); put32(22, image.height);
    f[26] = 1; f[28] = 24;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &image.pixels[3 * (y * image.width + x)];
            std::uint8_t* d = &f[54 + (image.height - 1 - y) * stride + 3 * x];
            d[0] = p[2]; d[1] = p[1]; d[2] = p[0];
        }
    return f;
}

RgbImage pattern(std::uint32_t w, std::uint32_t h) {
    RgbImage image{w, h, std::vector<std::uint8_t>(w * h * 3)};
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = std::uint8_t(i * 7 + i / 5);
    return image;
}

TEST(ImageInput, Reads24BitBmpBottomUp) {
    const auto image = pattern(5, 3);  // odd width: rows are padded
    auto read = decodeBmp(bmp24(image));
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->pixels, image.pixels);
}

void appendChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    for (int i = 3; i >= 0; --i) png.push_back(std::uint8_t(data.size() >> (8 * i)));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    const auto crc = crc32(0, body.data(), uInt(body.size()));
    for (int i = 3; i >= 0; --i) png.push_back(std::uint8_t(crc >> (8 * i)));
}

// An RGB PNG whose rows use filters None, Sub, Up, Average and Paeth in turn.
std::vector<std::uint8_t> png(const RgbImage& image) {
    std::vector<std::uint8_t> raw;
    const std::size_t stride = image.width * 3;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint8_t filter = std::uint8_t(y % 5);
        raw.push_back(filter);
        const std::uint8_t* row = &image.pixels[y * stride];
        const std::uint8_t* up = y ? row - stride : nullptr;
        for (std::size_t x = 0; x < stride; ++x) {
            const int a = x >= 3 ? row[x - 3] : 0, b = up ? up[x] : 0, c = (up && x >= 3) ? up[x - 3] : 0;
            int predicted = 0;
            if (filter == 1) predicted = a;
            if (filter == 2) predicted = b;
            if (filter == 3) predicted = (a + b) / 2;
            if (filter == 4) {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            }
            raw.push_back(std::uint8_t(row[x] - predicted));
        }
    }
    std::vector<std::uint8_t> packed(compressBound(uLong(raw.size())));
    uLongf packedSize = packed.size();
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    packed.resize(packedSize);
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header(13, 0);
    header[3] = std::uint8_t(image.width); header[7] = std::uint8_t(image.height);
    header[8] = 8; header[9] = 2;
    appendChunk(file, "IHDR", header);
    appendChunk(file, "IDAT", packed);
    appendChunk(file, "IEND", {});
    return file;
}

TEST(ImageInput, ReadsRgbPngWithEveryFilter) {
    const auto image = pattern(7, 10);
    auto read = decodePng(png(image));
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->pixels, image.pixels);
}

TEST(ImageInput, RefusesCutFiles) {
    const auto bmp = bmp24(pattern(8, 8));
    EXPECT_FALSE(decodeBmp(std::vector<std::uint8_t>(bmp.begin(), bmp.end() - 10)));
    const auto p = png(pattern(8, 8));
    for (std::size_t cut : {std::size_t(5), std::size_t(20), p.size() - 13})
        EXPECT_FALSE(decodePng(std::vector<std::uint8_t>(p.begin(), p.begin() + std::ptrdiff_t(cut)))) << cut;
}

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
    const std::uint16_t neutral = qel::encode::chromaWord(16, 16);
    for (int y = 0; y < 64; ++y) EXPECT_EQ(table[neutral | y], 4 * y) << "luma " << y;
}

TEST(PaletteTable, SixBitPalettesAvoidTheWhiteEntry) {
    std::vector<std::uint8_t> triples(768, 0);
    triples[765] = triples[766] = triples[767] = 255;  // only entry 255 is white
    auto palette = paletteFromRgb(triples, 3);
    ASSERT_TRUE(palette);
    EXPECT_EQ((*palette)[765], 63);
    std::vector<std::uint8_t> table;
    ASSERT_TRUE(kelvra::lz::unpackToVector(packedLookupFor(*palette, 3), 65536, table).ok());
    EXPECT_EQ(table[qel::encode::chromaWord(16, 16) | 63], 0);
    EXPECT_FALSE(paletteFromRgb(std::vector<std::uint8_t>(767), 4));
}

}  // namespace
}  // namespace qelenc
