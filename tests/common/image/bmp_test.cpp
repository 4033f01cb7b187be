// BMP reading against files laid out by hand here, the writers against the
// reader, and headers that lie about sizes.
#include <gtest/gtest.h>

#include "common/base/byte_reader.h"
#include "common/image/bmp.h"
#include "common/image/image_file.h"
#include "tests/common/image/test_pictures.h"

namespace kelvra::image {
namespace {

// A 24-bit or 32-bit file, laid out field by field; a negative height
// stores the rows top down.
std::vector<std::uint8_t> handMadeBmp(const RgbImage& image, int bits, bool topDown) {
    const std::uint32_t bytes = bits / 8;
    const std::uint32_t stride = (image.width * bytes + 3) & ~3u;
    std::vector<std::uint8_t> f(54 + stride * image.height, 0);
    f[0] = 'B'; f[1] = 'M';
    storeUint32LE(&f[2], std::uint32_t(f.size()));
    storeUint32LE(&f[10], 54);
    storeUint32LE(&f[14], 40);
    storeUint32LE(&f[18], image.width);
    storeUint32LE(&f[22], topDown ? std::uint32_t(-std::int32_t(image.height)) : image.height);
    f[26] = 1; f[28] = std::uint8_t(bits);
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &image.pixels[3 * (y * image.width + x)];
            const std::uint32_t row = topDown ? y : image.height - 1 - y;
            std::uint8_t* d = &f[54 + row * stride + bytes * x];
            d[0] = p[2]; d[1] = p[1]; d[2] = p[0];
        }
    return f;
}

struct LayoutCase {
    int bits;
    bool topDown;
};

class BmpLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BmpLayouts, ReadBackExactly) {
    const auto image = pattern(5, 3);  // odd width: 24-bit rows are padded
    auto read = decodeBmp(handMadeBmp(image, GetParam().bits, GetParam().topDown));
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->width, 5u);
    EXPECT_EQ(read->height, 3u);
    EXPECT_EQ(read->pixels, image.pixels);
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpLayouts,
                         ::testing::Values(LayoutCase{24, false}, LayoutCase{24, true}, LayoutCase{32, false}));

TEST(BmpWriters, TwentyFourBitRoundTrips) {
    const auto image = pattern(7, 4);
    const auto file = encodeBmp24(image);
    EXPECT_EQ(file.size(), handMadeBmp(image, 24, false).size());
    auto read = decodeImage(file);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->pixels, image.pixels);
}

TEST(BmpWriters, EightBitRoundTripsThroughItsPalette) {
    const std::vector<Rgb> palette = {{10, 20, 30}, {200, 100, 50}, {0, 255, 7}};
    const std::vector<std::uint8_t> indices = {0, 1, 2, 1, 2, 0};  // 3 x 2, rows padded to 4
    const auto file = encodeBmp8(3, 2, indices, palette);
    const auto headers = readBmpHeaders(file);
    ASSERT_TRUE(headers);
    EXPECT_EQ(headers->bitCount, 8);
    EXPECT_EQ(headers->coloursUsed, 3u);
    EXPECT_EQ(headers->pixelOffset, 14u + 40u + 3u * 4u);
    auto read = decodeBmp(file);
    ASSERT_TRUE(read) << read.error().message;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const Rgb c = palette[indices[i]];
        EXPECT_EQ(read->pixels[3 * i], c.r);
        EXPECT_EQ(read->pixels[3 * i + 1], c.g);
        EXPECT_EQ(read->pixels[3 * i + 2], c.b);
    }
}

// A DIB held in memory gets only the file header: the same file the 8-bit
// writer makes when given that writer's own headers and rows.
TEST(BmpWriters, ADibInMemoryGetsTheFileHeaderInFront) {
    const std::vector<Rgb> palette = {{10, 20, 30}, {200, 100, 50}};
    const auto file = encodeBmp8(5, 3, std::vector<std::uint8_t>(15, 1), palette);
    const std::uint32_t pixelOffset = readBmpHeaders(file)->pixelOffset;
    const std::span<const std::uint8_t> bytes(file);
    EXPECT_EQ(encodeBmpOfDib(bytes.subspan(kBmpFileHeaderSize, pixelOffset - kBmpFileHeaderSize),
                             bytes.subspan(pixelOffset)),
              file);
}

// A well-formed 8-bit file with one field changed.
struct DamageCase {
    const char* what;
    std::size_t at;
    std::uint32_t value;
};

class BmpDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(BmpDamage, IsRefusedWithoutReadingOutside) {
    const std::vector<Rgb> palette(256, Rgb{1, 2, 3});
    auto file = encodeBmp8(4, 4, std::vector<std::uint8_t>(16, 5), palette);
    storeUint32LE(&file[GetParam().at], GetParam().value);
    EXPECT_FALSE(decodeBmp(file)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, BmpDamage,
    ::testing::Values(DamageCase{"pixel offset past the end", 10, 0xFFFFFF00u},
                      // Its size alone is below the file's, but it ends 10 bytes past the end.
                      DamageCase{"information header ending past the end", 14, 14 + 40 + 1024 + 16 - 4},
                      DamageCase{"information header longer than the file", 14, 0xFFFFFFF0u},
                      DamageCase{"width of zero", 18, 0}, DamageCase{"width too large", 18, 100000},
                      DamageCase{"height too large", 22, 0x80000000u}, DamageCase{"4 bits a pixel", 28, 4},
                      DamageCase{"run-length compression", 30, 1}, DamageCase{"rows past the end", 22, 5000}));

TEST(BmpReader, RefusesShortAndForeignFiles) {
    const auto file = encodeBmp24(pattern(8, 8));
    EXPECT_FALSE(decodeBmp(std::vector<std::uint8_t>(file.begin(), file.end() - 10)));
    EXPECT_FALSE(decodeBmp(std::vector<std::uint8_t>(file.begin(), file.begin() + 53)));
    auto foreign = file;
    foreign[0] = 'X';
    EXPECT_FALSE(decodeBmp(foreign));
    EXPECT_FALSE(decodeImage(foreign));
}

}  // namespace
}  // namespace kelvra::image
