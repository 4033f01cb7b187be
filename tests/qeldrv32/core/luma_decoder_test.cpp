// Intra and delta reconstruction and the refinement group arithmetic.
#include <gtest/gtest.h>

#include "qeldrv32/core/luma_decoder.h"

namespace kelvra::qeldrv32::core {

namespace {

using Bytes = std::vector<std::uint8_t>;

// From the expected plane: each symbol fills an even column with 2v, an odd column between two
// even ones gets their mean, (6 + 10) / 2 = 8, and the last odd column of a row repeats its left
// neighbour.
TEST(LumaDecoder, IntraPredictsFirstRowFromLeftAndLaterRowsFromAbove) {
    // Row 0: v = 3, then (3 + 2) % 32 = 5. Row 1: (3 + 1) % 32 = 4, (5 + 31) % 32 = 4.
    const Bytes symbols{3, 2, 1, 31};
    // Filled with 0xEE so any byte the decoder leaves unwritten shows up.
    Bytes plane(8, 0xEE);
    decodeIntraLuma(plane.data(), 4, 2, symbols.data());
    EXPECT_EQ(plane, (Bytes{6, 8, 10, 10, 8, 8, 8, 8}));
}

TEST(LumaDecoder, IntraTakesOnlySymbolsModulo32AfterTheFirst) {
    // The first v is the raw symbol 1; only the later symbols are reduced modulo 32.
    const Bytes symbols{1, 33, 2 + 64};
    Bytes plane(6, 0);
    decodeIntraLuma(plane.data(), 6, 1, symbols.data());
    // v: 1, (1 + 33) % 32 = 2, (2 + 66) % 32 = 4.
    EXPECT_EQ(plane, (Bytes{2, 3, 4, 6, 8, 8}));
}

// With zero symbols the even columns keep their values and every odd column is rebuilt from its
// neighbours whatever it held: (10 + 20) / 2 = 15, and the row's last odd column repeats 30.
TEST(LumaDecoder, DeltaWithZeroChangesResetsOddColumns) {
    Bytes plane{10, 63, 20, 1, 30, 5, 40, 0, 62, 7, 2, 9};
    const Bytes zeros(6, 0);
    decodeDeltaLuma(plane.data(), 6, 2, zeros.data());
    EXPECT_EQ(plane, (Bytes{10, 15, 20, 25, 30, 30, 40, 51, 62, 32, 2, 2}));
}

TEST(LumaDecoder, DeltaAddsTwiceTheSymbolModulo64) {
    Bytes plane{60, 0, 2, 0};
    const Bytes symbols{3, 40};  // 60 + 6 = 66 -> 2; 2 + 80 = 82 -> 18
    decodeDeltaLuma(plane.data(), 4, 1, symbols.data());
    EXPECT_EQ(plane, (Bytes{2, 10, 18, 18}));
}

struct RefinementCase {
    const char* name;
    std::size_t planeSize;
    Bytes first;
    Bytes second;  // empty: one stream
    Bytes expectedOdd;  // the odd positions afterwards (the plane starts at 0)
};

TEST(LumaDecoder, RefinementGroups) {
    // The low byte of each doubled sum, modulo 64, goes to its target and the rest carries into
    // the next target: (200 + 100) * 2 = 600 = 2 * 256 + 88, so the first target gets 88 % 64 = 24
    // and the next gets 2.
    const RefinementCase cases[] = {
        {"small values double", 8, {1, 2, 3, 4}, {}, {2, 4, 6, 8}},
        {"128 carries into the next target", 8, {0x80, 0, 0, 0}, {}, {0, 1, 0, 0}},
        {"carry out of the group is lost", 8, {0, 0, 0, 0x80}, {}, {0, 0, 0, 0}},
        {"results are modulo 64", 8, {40, 0, 0, 0}, {}, {16, 0, 0, 0}},
        {"two streams add before doubling", 8, {63, 1, 0, 0}, {63, 2, 0, 0}, {60, 6, 0, 0}},
        {"two streams carry", 8, {200, 0, 0, 0}, {100, 0, 0, 0}, {24, 2, 0, 0}},
        {"odd count drops the last byte", 16, {1, 1, 1, 1, 1}, {}, {2, 2, 2, 2, 0, 0, 0, 0}},
        {"last group of two", 16, {1, 1, 1, 1, 1, 1}, {}, {2, 2, 2, 2, 2, 2, 0, 0}},
        {"last group of two has no carry out", 16, {0, 0, 0, 0, 0, 0x80}, {}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"targets past the plane are skipped", 6, {1, 1, 1, 1, 1, 1, 1, 1}, {}, {2, 2, 2}},
        {"zero group leaves targets", 8, {0, 0, 0, 0}, {}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Eight spare bytes after the plane must stay zero.
        Bytes plane(c.planeSize + 8, 0);
        // Even positions are set to 0x2A and must come out unchanged, since only odd positions are
        // targets.
        for (std::size_t i = 0; i < c.planeSize; i += 2) plane[i] = 0x2A;
        Bytes first = c.first, second = c.second;
        // The count passed below is the unpadded size, so the 0x55 bytes must never reach the
        // plane.
        first.resize(first.size() + 4, 0x55);  // bytes behind a stream are never counted
        second.resize(second.size() + 4, 0x55);
        // An empty second stream is passed as null, which takes the one-stream path.
        applyRefinements(plane.data(), c.planeSize, first.data(),
                              c.second.empty() ? nullptr : second.data(), c.first.size());
        Bytes odd;
        for (std::size_t i = 1; i < c.planeSize; i += 2) odd.push_back(plane[i]);
        // Expected values are cut to the number of odd positions in the plane, which drops the
        // targets past the plane from the check.
        EXPECT_EQ(odd, Bytes(c.expectedOdd.begin(), c.expectedOdd.begin() + long(odd.size()))) << c.name;
        for (std::size_t i = 0; i < c.planeSize; i += 2) EXPECT_EQ(plane[i], 0x2A) << c.name;
        for (std::size_t i = c.planeSize; i < plane.size(); ++i) EXPECT_EQ(plane[i], 0) << c.name;
    }
}

}  // namespace

}  // namespace kelvra::qeldrv32::core
