// Version-4 table conversion and the two chroma modes.
#include <gtest/gtest.h>

#include "common/base/byte_reader.h"
#include "qeldrv32/core/chroma_decoder.h"

namespace kelvra::qeldrv32::core {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each blue/red pair must give the same word from the single-pair function and from in-place
// conversion of a one-entry table, where it is stored little-endian.
TEST(ChromaDecoder, Version4Pairs) {
    struct Case {
        std::uint8_t blue, red;
        std::uint16_t word;
    } cases[] = {
        {1, 200, 0xC800}, {130, 127, 0x7C00}, {0, 0, 0x0000},    {2, 2, 0x0000},
        {9, 9, 0x0000},   {10, 10, 0x0840}, {255, 255, 0xFFC0}, {128, 129, 0x8400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(version4ChromaWord(c.blue, c.red), c.word) << int(c.blue) << "," << int(c.red);
        Bytes pair{c.blue, c.red};
        convertVersion4Table(pair.data(), 1);
        EXPECT_EQ(loadUint16LE(pair.data()), c.word);
    }
}

// A count of 0x102 converts only two entries, its low byte, so the third pair keeps its raw bytes
// 1 and 200.
TEST(ChromaDecoder, Version4ConvertsCountLowByteEntries) {
    Bytes table{1, 200, 1, 200, 1, 200};
    convertVersion4Table(table.data(), 0x102);
    EXPECT_EQ(table, (Bytes{0x00, 0xC8, 0x00, 0xC8, 1, 200}));
}

// Reads whole little-endian words; a trailing odd byte is ignored.
std::vector<std::uint16_t> words(const Bytes& b) {
    std::vector<std::uint16_t> w;
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) w.push_back(loadUint16LE(b.data() + i));
    return w;
}

// The plane has (height+1)/2 rows of width/2 words. Each index pair covers a band of two rows, and
// rows past the last band repeat the last covered row. For height 7 there are 4 rows and one band
// covers 2, so 2 rows are copied; height 8 gives 2 bands and no copies.
TEST(ChromaDecoder, BlockModeCopiesTheLastCoveredRowDown) {
    struct Case {
        std::uint32_t height;
        std::size_t copiedRows;
    } cases[] = {{4, 0}, {5, 1}, {6, 1}, {7, 2}, {8, 0}, {11, 2}};
    const std::uint32_t width = 8;
    // Table: the count word, then entry 1 = 0x1234, entry 2 = 0x0840.
    const Bytes table{2, 0, 0x34, 0x12, 0x40, 0x08};
    for (const auto& c : cases) {
        const std::size_t rows = (c.height + 1) / 2, rowWords = width / 2;
        // Eight guard bytes follow the plane and share its 0xAA fill, so any write past the
        // plane's end shows up.
        Bytes plane(rows * rowWords * 2 + 8, 0xAA);
        Bytes indices;
        for (std::uint32_t r = 0; r < c.height / 4; ++r) {
            indices.push_back(1);
            indices.push_back(r % 2 ? 2 : 0);  // 0 keeps the block
        }
        applyBlockChroma({plane.data(), width, c.height}, table.data(), indices.data());
        const auto w = words(plane);
        const std::size_t covered = 2 * (c.height / 4);
        for (std::size_t row = 0; row < covered; ++row) {
            // In odd bands the right block takes entry 2; in even bands index 0 leaves the 0xAAAA
            // fill.
            const std::uint16_t right = (row / 2) % 2 ? 0x0840 : 0xAAAA;
            EXPECT_EQ(w[row * rowWords + 0], 0x1234) << c.height;
            EXPECT_EQ(w[row * rowWords + 1], 0x1234) << c.height;
            EXPECT_EQ(w[row * rowWords + 2], right) << c.height;
            EXPECT_EQ(w[row * rowWords + 3], right) << c.height;
        }
        EXPECT_EQ(rows - covered, c.copiedRows) << c.height;
        for (std::size_t row = covered; row < rows; ++row)
            for (std::size_t x = 0; x < rowWords; ++x)
                EXPECT_EQ(w[row * rowWords + x], w[(covered - 1) * rowWords + x]) << c.height;
        for (std::size_t i = rows * rowWords * 2; i < plane.size(); ++i) EXPECT_EQ(plane[i], 0xAA);
    }
}

// A 4 by 4 plane holds four words. The 20 indices offer more than that, yet only the first four
// words may change, and the 8 guard bytes must stay 0xAA.
TEST(ChromaDecoder, FullModeWritesNoMoreThanThePlane) {
    const Bytes table{1, 0, 0x40, 0x08};
    const std::uint32_t width = 4, height = 4;  // 4 chroma words
    Bytes plane(8 + 8, 0xAA);
    const Bytes indices(20, 1);
    applyFullChroma({plane.data(), width, height}, table.data(), indices.data(), indices.size());
    const auto w = words(plane);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w[i], 0x0840);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(w[i], 0xAAAA);
}

}  // namespace

}  // namespace kelvra::qeldrv32::core
