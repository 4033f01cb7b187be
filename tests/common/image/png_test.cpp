// PNG reading against files laid out by hand here (every row filter), the
// writers against the reader, and files cut short or claiming more pixels
// than their data can hold.
#include <gtest/gtest.h>

#include <zlib.h>

#include "common/image/image_file.h"
#include "common/image/png.h"
#include "tests/common/image/test_pictures.h"

namespace kelvra::image {
namespace {

// The length is written as 4 big-endian bytes, then the type and data, then the zlib CRC-32 of the
// type and data without the length. For an empty IEND this gives four zero bytes, "IEND", and the
// CRC of those four letters.
void appendChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    for (int i = 3; i >= 0; --i) png.push_back(std::uint8_t(data.size() >> (8 * i)));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    const auto crc = crc32(0, body.data(), uInt(body.size()));
    for (int i = 3; i >= 0; --i) png.push_back(std::uint8_t(crc >> (8 * i)));
}

// Width and height are stored big endian in bytes 0 to 7, with a bit depth of 8. The compression,
// filter and interlace bytes stay zero.
std::vector<std::uint8_t> header(std::uint32_t w, std::uint32_t h, std::uint8_t colourType) {
    std::vector<std::uint8_t> ihdr(13, 0);
    for (int i = 0; i < 4; ++i) {
        ihdr[3 - i] = std::uint8_t(w >> (8 * i));
        ihdr[7 - i] = std::uint8_t(h >> (8 * i));
    }
    ihdr[8] = 8;
    ihdr[9] = colourType;
    return ihdr;
}

// The fixed PNG signature is followed by IHDR, a single IDAT and an empty IEND.
std::vector<std::uint8_t> withChunks(const std::vector<std::uint8_t>& ihdr, const std::vector<std::uint8_t>& idat) {
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    appendChunk(file, "IHDR", ihdr);
    appendChunk(file, "IDAT", idat);
    appendChunk(file, "IEND", {});
    return file;
}

// compress writes a zlib stream, which is what IDAT holds. compressBound leaves enough room, and
// the buffer is then trimmed to the written size.
std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> packed(compressBound(uLong(raw.size())));
    uLongf packedSize = packed.size();
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    packed.resize(packedSize);
    return packed;
}

// An RGB PNG whose rows use filters None, Sub, Up, Average and Paeth in turn.
std::vector<std::uint8_t> filteredPng(const RgbImage& image) {
    std::vector<std::uint8_t> raw;
    const std::size_t stride = image.width * 3;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // The filter byte cycles with y % 5, so rows 0 and 5 use None, rows 1 and 6 use Sub, and
        // so on.
        const std::uint8_t filter = std::uint8_t(y % 5);
        raw.push_back(filter);
        const std::uint8_t* row = &image.pixels[y * stride];
        // Row 0 has no row above, so b and c are 0 there, as PNG treats bytes outside the image.
        const std::uint8_t* up = y ? row - stride : nullptr;
        for (std::size_t x = 0; x < stride; ++x) {
            // a is the same channel one pixel to the left (3 bytes back in RGB), b the byte above,
            // and c the byte above-left.
            const int a = x >= 3 ? row[x - 3] : 0, b = up ? up[x] : 0, c = (up && x >= 3) ? up[x - 3] : 0;
            int predicted = 0;
            if (filter == 1) predicted = a;
            if (filter == 2) predicted = b;
            // The sum is taken in int, so a + b cannot wrap at 8 bits before the halving.
            if (filter == 3) predicted = (a + b) / 2;
            if (filter == 4) {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                // Paeth picks whichever of a, b and c is nearest to a + b - c, with ties going to
                // a, then b. For a=10, b=20, c=15: p=15, pa=5, pb=5, pc=0, so c is chosen.
                predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            }
            // The difference is stored modulo 256 through the cast, so 5 - 10 gives 251.
            raw.push_back(std::uint8_t(row[x] - predicted));
        }
    }
    return withChunks(header(image.width, image.height, 2), deflated(raw));
}

TEST(PngReader, ReadsRgbWithEveryFilter) {
    // Ten rows give each of the five filters two rows.
    const auto image = pattern(7, 10);
    auto read = decodePng(filteredPng(image));
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->pixels, image.pixels);
}

TEST(PngReader, GreyAndAlphaBecomeRgb) {
    // 2 x 1 grey + alpha: levels 40 and 220, alpha dropped.
    auto read = decodePng(withChunks(header(2, 1, 4), deflated({0, 40, 255, 220, 0})));
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->pixels, (std::vector<std::uint8_t>{40, 40, 40, 220, 220, 220}));
}

TEST(PngWriters, RoundTripThroughTheReader) {
    const auto image = pattern(9, 5);
    auto rgb = encodeRgbPng(image.width, image.height, image.pixels);
    ASSERT_TRUE(rgb) << rgb.error().message;
    auto read = decodeImage(*rgb);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->pixels, image.pixels);

    std::vector<std::uint8_t> palette(768);
    // Palette entry k has all three channels set to 255 - k, since i / 3 is the entry index. The
    // indices i * 5 stay at or below 220, so the red of each pixel must be 255 minus its index.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = std::uint8_t(255 - i / 3);
    std::vector<std::uint8_t> indices(45);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = std::uint8_t(i * 5);
    auto indexed = encodeIndexedPng(9, 5, indices, palette);
    ASSERT_TRUE(indexed) << indexed.error().message;
    read = decodePng(*indexed);
    ASSERT_TRUE(read) << read.error().message;
    for (std::size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(read->pixels[3 * i], 255 - indices[i]) << i;
}

TEST(PngWriters, RefuseSizesThatDoNotMatch) {
    // A 3 x 3 RGB image needs 27 bytes, not 26. A width of zero is refused, and a palette of 767
    // bytes is not a whole number of RGB entries.
    EXPECT_FALSE(encodeRgbPng(3, 3, std::vector<std::uint8_t>(26)));
    EXPECT_FALSE(encodeRgbPng(0, 3, {}));
    EXPECT_FALSE(encodeIndexedPng(2, 2, std::vector<std::uint8_t>(4), std::vector<std::uint8_t>(767)));
}

TEST(PngReader, RefusesCutFiles) {
    const auto p = filteredPng(pattern(8, 8));
    // A cut at 5 falls inside the signature and one at 20 inside the IHDR chunk. Cutting 13 bytes
    // drops the 12-byte IEND and the last byte of the IDAT CRC.
    for (std::size_t cut : {std::size_t(5), std::size_t(20), p.size() - 13})
        EXPECT_FALSE(decodePng(std::vector<std::uint8_t>(p.begin(), p.begin() + std::ptrdiff_t(cut)))) << cut;
}

struct BadPngCase {
    const char* what;
    std::vector<std::uint8_t> file;
};

class PngDamage : public ::testing::TestWithParam<BadPngCase> {};

TEST_P(PngDamage, IsRefused) { EXPECT_FALSE(decodePng(GetParam().file)) << GetParam().what; }

// One row of a 1 x 1 RGB image is the filter byte followed by three samples.
std::vector<std::uint8_t> oneRow(std::uint8_t filter) { return deflated({filter, 1, 2, 3}); }

// 8192 x 8192 at colour type 6 takes 4 bytes a pixel, 256 MiB, while the data inflates to 4 bytes.
// Filter 9 is outside 0 to 4, colour type 3 needs a PLTE chunk, and IHDR byte 12 is the interlace
// method. The bytes 1, 2, 3, 4 do not begin a valid zlib stream.
INSTANTIATE_TEST_SUITE_P(
    Png, PngDamage,
    ::testing::Values(
        // Eight thousand rows squared from a few bytes: refused before the
        // pixel buffer is allocated.
        BadPngCase{"claims far more pixels than its data holds", withChunks(header(8192, 8192, 6), oneRow(0))},
        BadPngCase{"unknown row filter", withChunks(header(1, 1, 2), oneRow(9))},
        BadPngCase{"palettized without a palette", withChunks(header(1, 1, 3), deflated({0, 0}))},
        BadPngCase{"16-bit samples", [] { auto h = header(1, 1, 2); h[8] = 16; return withChunks(h, oneRow(0)); }()},
        BadPngCase{"interlaced", [] { auto h = header(1, 1, 2); h[12] = 1; return withChunks(h, oneRow(0)); }()},
        BadPngCase{"colour type 5", withChunks(header(1, 1, 5), oneRow(0))},
        BadPngCase{"no size", withChunks(header(0, 1, 2), oneRow(0))},
        BadPngCase{"data that does not inflate", withChunks(header(1, 1, 2), {1, 2, 3, 4})}));

}  // namespace
}  // namespace kelvra::image
