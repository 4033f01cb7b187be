// Prefix-code trees and streams from the encoder, read back with a plain
// bit-at-a-time walk of the format.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "qeldrv32/encode/prefix_code.h"

namespace kelvra::qeldrv32::encode {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Walks the stream as the format defines it; stops at the end code.
Bytes walk(const Bytes& stream) {
    // Reads with at(), so any read past the stream throws and fails the test.
    const unsigned n = stream.at(0), e = stream.at(1);
    const unsigned root = e + n;
    Bytes symbols;
    std::size_t bit = 8 * (2 + 2 * n);
    unsigned node = root;
    for (;;) {
        const unsigned b = (stream.at(bit / 8) >> (7 - bit % 8)) & 1;
        ++bit;
        // Inner id e + k reads pair k - 1.
        const unsigned child = stream.at(2 + 2 * (node - e - 1) + b);
        if (child == e) return symbols;
        if (child < e) {
            symbols.push_back(static_cast<std::uint8_t>(child));
            node = root;
        } else {
            node = child;
        }
    }
}

struct StreamCase {
    const char* name;
    Bytes symbols;
};

Bytes skewed() {
    Bytes s;
    // Symbol k appears 2^(k/2) times, from 1, 1, 2, 2 up to 32768, which makes a deep, lopsided
    // tree.
    for (int k = 0; k < 32; ++k) s.insert(s.end(), std::size_t(1) << (k / 2), static_cast<std::uint8_t>(k));
    return s;
}

Bytes randomSymbols(unsigned alphabet, std::size_t count) {
    std::mt19937 rng(alphabet);
    Bytes s(count);
    for (auto& v : s) v = static_cast<std::uint8_t>(rng() % alphabet);
    return s;
}

class PrefixStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(PrefixStreamTest, WalkGivesBackTheSymbolsAndCodesStayBelow128) {
    auto stream = encodePrefixStream(GetParam().symbols);
    ASSERT_TRUE(stream.ok()) << stream.error().message;
    const unsigned n = (*stream)[0], e = (*stream)[1];
    EXPECT_GE(n, 1u);
    // Every id, the root e + n included, must stay below 128.
    EXPECT_LE(e + n, 127u);
    // Each child byte is a symbol, the end code or an inner id.
    for (unsigned i = 0; i < 2 * n; ++i) EXPECT_LE((*stream)[2 + i], e + n);
    EXPECT_EQ(walk(*stream), GetParam().symbols);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, PrefixStreamTest,
    ::testing::Values(StreamCase{"empty", {}}, StreamCase{"oneSymbolOnce", {7}},
                      StreamCase{"oneSymbolMany", Bytes(1000, 0)}, StreamCase{"twoSymbols", {0, 1, 1, 0, 1}},
                      StreamCase{"highSymbolOnly", Bytes(9, 31)}, StreamCase{"all32", randomSymbols(32, 5000)},
                      StreamCase{"skewed", skewed()}, StreamCase{"wideAlphabet", randomSymbols(63, 3000)}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PrefixTreeTest, EmptyStreamIsARootPairOfEndCodes) {
    auto stream = encodePrefixStream({});
    ASSERT_TRUE(stream.ok());
    // One inner pair whose two children are both end code 0, then one byte of bits, whose first
    // bit already ends the stream.
    EXPECT_EQ(*stream, (Bytes{1, 0, 0, 0, 0x00}));
}

TEST(PrefixTreeTest, SingleSymbolGetsAnEndCodeBesideIt) {
    std::vector<std::uint32_t> counts(32, 0);
    counts[5] = 10;
    auto tree = buildPrefixTree(counts);
    ASSERT_TRUE(tree.ok());
    // The end code is one past the highest symbol, which gives a two-leaf tree.
    EXPECT_EQ(tree->endCode, 6);
    ASSERT_EQ(tree->innerCount(), 1u);
    EXPECT_EQ(tree->codeLength[5], 1);
    EXPECT_EQ(tree->codeLength[6], 1);
}

TEST(PrefixTreeTest, AlphabetTooLargeForCodesBelow128IsRefused) {
    // 100 symbols need end code 100 and 100 inner nodes, so the root id would be 200.
    std::vector<std::uint32_t> counts(100, 1);
    auto tree = buildPrefixTree(counts);
    ASSERT_FALSE(tree.ok());
    EXPECT_NE(tree.error().message.find("above the limit"), std::string::npos);
}

}  // namespace

}  // namespace kelvra::qeldrv32::encode
