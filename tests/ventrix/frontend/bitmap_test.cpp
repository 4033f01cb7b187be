// Bitmaps as data: loading through a resource loader, palettes from colour
// tables, remapping onto another palette, and files of odd shapes that must
// not lead outside the file data.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "common/base/byte_writer.h"
#include "ventrix/frontend/bitmap.h"

namespace kelvra::ventrix::frontend {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Describes one BMP file for makeBmp. The defaults give an 8-bit, 4 by 2 image with a full
// 256-entry table. tableEntries can differ from coloursUsed, so a header can claim more colours
// than the file holds.
struct BmpShape {
    std::int32_t width = 4;
    std::int32_t height = 2;
    std::uint16_t bitCount = 8;
    std::uint32_t coloursUsed = 0;
    std::uint32_t tableEntries = 256;  // entries actually written
    std::uint32_t headerSize = 40;
    // Shifts red and blue of every table entry, so that two images built with different seeds get
    // different palettes.
    std::uint8_t colourSeed = 0;
};

// Colour table entry i of a seed: distinct colours.
PaletteEntry tableColour(std::uint32_t i, std::uint8_t seed) {
    // Components wrap in the uint8 casts. Seed 0, entry 2 gives red 2, green 253, blue 6. Seed 5,
    // entry 255 gives red 4. Red alone differs for every i, so the 256 entries of one seed are all
    // distinct.
    return {static_cast<std::uint8_t>(i + seed), static_cast<std::uint8_t>(255 - i),
            static_cast<std::uint8_t>(i * 3 + seed), 0};
}

// Headers shorter than 40 bytes are only claimed in the size field.
std::uint32_t writtenHeaderSize(const BmpShape& s) { return std::max<std::uint32_t>(s.headerSize, 40); }

// Lays out the 14-byte file header, the info header padded to writtenHeaderSize, the colour table
// in blue, green, red, reserved order, and then the pixel rows.
Bytes makeBmp(const BmpShape& s) {
    // Rows are padded to whole 4-byte words. An 8-bit width of 101 gives 104. A 24-bit width of 4
    // gives (96 + 31) / 32 * 4 = 12. A 4-bit width of 4 gives 4.
    const std::uint32_t row = s.bitCount == 8 ? (static_cast<std::uint32_t>(s.width) + 3) & ~3u
                                              : ((static_cast<std::uint32_t>(s.width) * s.bitCount + 31) / 32) * 4;
    const std::uint32_t rows = static_cast<std::uint32_t>(std::abs(s.height));
    // With the defaults this is 14 + 40 + 4 * 256 = 1078.
    const std::uint32_t pixelOffset = 14 + writtenHeaderSize(s) + 4 * s.tableEntries;
    kelvra::ByteWriter w;
    w.writeText("BM");
    // The file size field: 1078 + 4 * 2 = 1086 for the defaults.
    w.writeUint32LE(pixelOffset + row * rows);
    w.writeUint32LE(0);
    w.writeUint32LE(pixelOffset);
    w.writeUint32LE(s.headerSize);
    w.writeUint32LE(static_cast<std::uint32_t>(s.width));
    w.writeUint32LE(static_cast<std::uint32_t>(s.height));
    w.writeUint16LE(1);
    w.writeUint16LE(s.bitCount);
    // Compression, image size and the two resolutions, four 32-bit fields, are left zero.
    w.writeZeros(16);
    w.writeUint32LE(s.coloursUsed);
    w.writeUint32LE(0);
    // Writes nothing when the claimed size is 40 or less. A 12-byte core header still gets 40
    // bytes written and only claims 12.
    w.writeZeros(writtenHeaderSize(s) - 40);
    for (std::uint32_t i = 0; i < s.tableEntries; ++i) {
        const PaletteEntry c = tableColour(i, s.colourSeed);
        w.writeUint8(c.blue);
        w.writeUint8(c.green);
        w.writeUint8(c.red);
        // The reserved byte is nonzero so the tests can see it is not copied into palette flags
        // and survives a remap.
        w.writeUint8(0x77);
    }
    // Index bytes run 0 to 250 and continue through the row padding, so padding bytes are not all
    // zero either.
    for (std::uint32_t i = 0; i < row * rows; ++i) w.writeUint8(static_cast<std::uint8_t>(i % 251));
    return w.bytes();
}

// The closure owns the map. A name it does not hold gives an empty byte vector.
ResourceLoader loaderOf(std::map<std::string, Bytes> files) {
    return [files = std::move(files)](std::string_view name) {
        auto it = files.find(std::string(name));
        return it == files.end() ? Bytes{} : it->second;
    };
}

// Fails the test unless bitmap_load returns 1 for the name "x.bmp".
BitmapImage load(const Bytes& file) {
    BitmapImage image;
    EXPECT_EQ(bitmap_load("x.bmp", image, loaderOf({{"x.bmp", file}})), 1);
    return image;
}

struct PaletteCase {
    const char* name;
    BmpShape shape;
    std::size_t expectedEntries;  // 0: no palette
};

class LoadPaletteTest : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(LoadPaletteTest, BuildsThePaletteFromTheColourTable) {
    const PaletteCase& c = GetParam();
    const Bytes file = makeBmp(c.shape);
    const BitmapImage image = load(file);
    // Both are offsets into the file data: the info header follows the 14-byte file header, and
    // bits equals the pixel offset makeBmp wrote.
    EXPECT_EQ(image.header, 14u);
    EXPECT_EQ(image.bits, 14u + writtenHeaderSize(c.shape) + 4 * c.shape.tableEntries);
    if (c.expectedEntries == 0) {
        EXPECT_EQ(image.palette, nullptr);
        return;
    }
    ASSERT_NE(image.palette, nullptr);
    EXPECT_EQ(image.palette->version, 0x300);
    ASSERT_EQ(image.palette->entries.size(), c.expectedEntries);
    // Every case uses seed 0. Flags must be 0 even though each table entry's reserved byte is
    // 0x77.
    for (std::uint32_t i = 0; i < c.expectedEntries; ++i) {
        const PaletteEntry want = tableColour(i, 0);
        const PaletteEntry got = image.palette->entries[i];
        EXPECT_EQ(got.red, want.red);
        EXPECT_EQ(got.green, want.green);
        EXPECT_EQ(got.blue, want.blue);
        EXPECT_EQ(got.flags, 0);
    }
}

// coloursUsed 16 limits the palette to 16 entries. A 4-bit image with 0 used gets 16. A 24-bit
// image, a 12-byte core header, and a claimed 100000 colours with only 16 written all load with no
// palette.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LoadPaletteTest,
    ::testing::Values(PaletteCase{"EightBitAllColours", {4, 2, 8, 0, 256, 40, 0}, 256},
                      PaletteCase{"EightBitSixteenUsed", {4, 2, 8, 16, 16, 40, 0}, 16},
                      PaletteCase{"FourBit", {4, 2, 4, 0, 16, 40, 0}, 16},
                      PaletteCase{"TwentyFourBit", {4, 2, 24, 0, 0, 40, 0}, 0},
                      PaletteCase{"CoreHeader", {4, 2, 8, 0, 0, 12, 0}, 0},
                      PaletteCase{"TableLongerThanTheFile", {4, 2, 8, 100000, 16, 40, 0}, 0}),
    [](const auto& p) { return std::string(p.param.name); });

struct RefusedCase {
    const char* name;
    Bytes file;
};

class RefusedLoadTest : public ::testing::TestWithParam<RefusedCase> {};

// A refused file must leave no data and no palette behind.
TEST_P(RefusedLoadTest, ReturnsZeroAndLeavesTheRecordEmpty) {
    BitmapImage image;
    EXPECT_EQ(bitmap_load("x.bmp", image, loaderOf({{"x.bmp", GetParam().file}})), 0);
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(image.palette, nullptr);
}

// Overwrites the pixel offset field, bytes 10 to 13, little-endian, in a default 1086-byte file.
Bytes withPixelOffset(std::uint32_t offset) {
    Bytes file = makeBmp({});
    for (int i = 0; i < 4; ++i) file[10 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(offset >> (8 * i));
    return file;
}

// An empty file, 17 bytes that cannot hold both headers, and a pixel offset near the top of the
// 32-bit range.
INSTANTIATE_TEST_SUITE_P(Files, RefusedLoadTest,
                         ::testing::Values(RefusedCase{"Nothing", {}},
                                           RefusedCase{"ShorterThanTheHeaders", Bytes(17, 0)},
                                           RefusedCase{"PixelsPastTheEnd", withPixelOffset(0xFFFFFFF0)}),
                         [](const auto& p) { return std::string(p.param.name); });

// An empty name is refused even though the loader holds an entry under it.
TEST(BitmapLoadTest, MissingNameOrResourceGivesZero) {
    BitmapImage image;
    EXPECT_EQ(bitmap_load("", image, loaderOf({{"", makeBmp({})}})), 0);
    EXPECT_EQ(bitmap_load("missing.bmp", image, loaderOf({})), 0);
    EXPECT_TRUE(image.empty());
}

// Remaps an image with its colour seed onto a backdrop with seed 0: each own
// colour i + 1 must land on the backdrop index whose colour is nearest.
class RemapWidthTest : public ::testing::TestWithParam<std::int32_t> {};

// The logo and backdrop share seed 0 and so have equal palettes. Reversing the target puts colour
// k at index 255 - k, an exact match, so each byte k must become 255 - k. The check covers padding
// bytes too.
TEST_P(RemapWidthTest, RemapsEveryRowByte) {
    const std::int32_t width = GetParam();
    BitmapImage backdrop = load(makeBmp({}));
    const Bytes original = makeBmp({width, 3, 8, 0, 256, 40, 0});
    BitmapImage logo = load(original);
    // Shift every colour by reversing the backdrop's palette order.
    auto target = std::make_shared<LogicalPalette>(*backdrop.palette);
    std::reverse(target->entries.begin(), target->entries.end());

    bitmap_remap(logo, target);
    // Width 101 gives 104 bytes per row, and width 1 gives 4.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    for (std::size_t i = 0; i < rowBytes * 3; ++i)
        EXPECT_EQ(logo.file_data[logo.bits + i], 255 - original[logo.bits + i]) << i;
    // The image now points at the caller's palette and marks it as borrowed instead of owning its
    // own.
    EXPECT_EQ(logo.palette, target);
    EXPECT_TRUE(logo.palette_borrowed);
    // The colour table now holds the target's colours; reserved bytes stay.
    const std::uint8_t* table = logo.file_data.data() + 54;
    EXPECT_EQ(table[2], target->entries[0].red);
    EXPECT_EQ(table[3], 0x77);
}

// 100 needs no padding, 101 and 3 do, and 1 is the narrowest row.
INSTANTIATE_TEST_SUITE_P(Widths, RemapWidthTest, ::testing::Values(100, 101, 1, 3));

// (1,1,1) is equally near entries 1 and 3 and gets 1. (15,15,15) lies 5 from both 10 and 20 and
// gets 0.
TEST(BitmapRemapTest, NearestColourPicksTheFirstOfEqualDistance) {
    LogicalPalette palette;
    palette.entries = {{10, 10, 10, 0}, {0, 0, 0, 0}, {20, 20, 20, 0}, {0, 0, 0, 0}};
    EXPECT_EQ(nearestPaletteIndex(palette, 1, 1, 1), 1u);
    EXPECT_EQ(nearestPaletteIndex(palette, 15, 15, 15), 0u);
    EXPECT_EQ(nearestPaletteIndex(palette, 255, 255, 255), 2u);
}

struct NotRemappedCase {
    const char* name;
    BmpShape shape;
};

class NotRemappedTest : public ::testing::TestWithParam<NotRemappedCase> {};

// Remapping these shapes must change neither the bytes nor the palette handle.
TEST_P(NotRemappedTest, KeepsItsBytesAndPalette) {
    const Bytes file = makeBmp(GetParam().shape);
    BitmapImage image = load(file);
    const PaletteHandle own = image.palette;
    BitmapImage backdrop = load(makeBmp({}));
    bitmap_remap(image, backdrop.palette);
    EXPECT_EQ(image.file_data, file);
    EXPECT_EQ(image.palette, own);
    EXPECT_FALSE(image.palette_borrowed);
}

INSTANTIATE_TEST_SUITE_P(Shapes, NotRemappedTest,
                         ::testing::Values(NotRemappedCase{"SixteenColours", {8, 2, 8, 16, 16, 40, 0}},
                                           NotRemappedCase{"TwentyFourBit", {8, 2, 24, 0, 0, 40, 0}},
                                           NotRemappedCase{"FourBitWithFullTable", {8, 2, 4, 256, 256, 40, 0}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(BitmapRemapTest, HeaderClaimingMoreRowsThanTheFileHoldsStaysInside) {
    for (std::int32_t height : {100000, -100000, 0x7FFFFFFF}) {
        Bytes file = makeBmp({64, 2, 8, 0, 256, 40, 0});
        // Bytes 22 to 25 are the height field. The file still holds only 2 rows of 64 bytes.
        for (int i = 0; i < 4; ++i) file[22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(height >> (8 * i));
        BitmapImage image = load(file);
        // Seed 9 makes the backdrop's colours differ from the image's, so the remap has real work
        // to do.
        BitmapImage backdrop = load(makeBmp({4, 2, 8, 0, 256, 40, 9}));
        bitmap_remap(image, backdrop.palette);  // must not run past the file
        EXPECT_EQ(image.file_data.size(), file.size());
        EXPECT_TRUE(image.palette_borrowed);
    }
}

// A null target and a palette with no entries are both ignored.
TEST(BitmapRemapTest, NothingWithoutATargetOrWithAnEmptyOne) {
    BitmapImage image = load(makeBmp({}));
    const Bytes before = image.file_data;
    bitmap_remap(image, nullptr);
    bitmap_remap(image, std::make_shared<LogicalPalette>());
    EXPECT_EQ(image.file_data, before);
    EXPECT_FALSE(image.palette_borrowed);
}

TEST(BitmapReleaseTest, ReleasingARemappedImageKeepsTheBackdropPalette) {
    BitmapImage backdrop = load(makeBmp({}));
    BitmapImage button = load(makeBmp({8, 2, 8, 0, 256, 40, 5}));
    bitmap_remap(button, backdrop.palette);
    const LogicalPalette copy = *backdrop.palette;
    bitmap_release(button);
    EXPECT_TRUE(button.empty());
    EXPECT_EQ(button.palette, nullptr);
    EXPECT_FALSE(button.palette_borrowed);
    ASSERT_NE(backdrop.palette, nullptr);
    EXPECT_EQ(backdrop.palette->entries.size(), copy.entries.size());
    // A use count of 1 shows the released button dropped its share of the backdrop's palette.
    EXPECT_EQ(backdrop.palette.use_count(), 1);
}

}  // namespace
}  // namespace kelvra::ventrix::frontend
