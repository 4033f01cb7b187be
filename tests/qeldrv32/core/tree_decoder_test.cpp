// The table-driven prefix-code decoder against the plain tree walk, and the
// bounds it keeps: output capacity and no byte read past the end code.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "qeldrv32/core/tree_decoder.h"
#include "tests/qeldrv32/support/reference.h"
#include "tests/qeldrv32/support/stream_builder.h"

namespace kelvra::qeldrv32::core {

namespace {

using test::Bytes;

// The stream in a heap block of exactly its size, so that a read past its
// end is caught by the address sanitizer.
std::unique_ptr<std::uint8_t[]> exactCopy(const Bytes& b) {
    auto p = std::make_unique<std::uint8_t[]>(b.size());
    std::copy(b.begin(), b.end(), p.get());
    return p;
}

struct FixedCase {
    const char* name;
    Bytes stream;
    Bytes symbols;
};

TEST(TreeDecoder, FixedStreams) {
    const FixedCase cases[] = {
        // N = 2, E = 2: pair (0, 1) for code 3, root pair (3, 2): bits 00 01 1.
        {"two symbols", {2, 2, 0, 1, 3, 2, 0x18}, {0, 1}},
        // Root pair (E, E): the first bit ends the stream.
        {"root ends at once", {1, 5, 5, 5, 0x00}, {}},
        {"root ends on a one bit", {1, 5, 5, 5, 0x80}, {}},
        // One inner node with a symbol and the end code: 0 0 0 1.
        {"single symbol tree", {1, 1, 0, 1, 0x10}, {0, 0, 0}},
        {"no inner nodes", {0, 3, 0xFF}, {}},
    };
    for (const auto& c : cases) {
        auto in = exactCopy(c.stream);
        Bytes out(64, 0xEE);
        const std::size_t n = treeDecode(in.get(), out.data(), out.size());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + long(n)), c.symbols) << c.name;
    }
}

TEST(TreeDecoder, MatchesTreeWalkOnRandomStreams) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const unsigned symbols = 1 + rng() % 63;
        const bool chain = round % 3 == 0;  // deep trees: codes far longer than a lookup
        const auto tree = test::randomTree(rng, symbols, chain);
        Bytes data(rng() % 3000);
        // Skewed choice: low symbols often, so both short and long codes appear.
        for (auto& s : data) s = std::uint8_t(std::min<unsigned>(rng() % symbols, rng() % symbols));
        const Bytes stream = test::treeStream(tree, data);
        auto in = exactCopy(stream);
        const auto expected = test::referenceTreeDecode(in.get());
        ASSERT_EQ(expected, data);
        for (std::size_t hint : {std::size_t(0), data.size()}) {
            Bytes out(data.size() + 4);
            const std::size_t n = treeDecode(in.get(), out.data(), out.size(), hint);
            out.resize(n);
            ASSERT_EQ(out, data) << "round " << round << " hint " << hint;
        }
    }
}

TEST(TreeDecoder, StopsAtCapacity) {
    std::mt19937 rng(11);
    const auto tree = test::randomTree(rng, 32, false);
    Bytes data(500);
    for (auto& s : data) s = std::uint8_t(rng() % 32);
    const Bytes stream = test::treeStream(tree, data);
    for (std::size_t capacity : {1u, 7u, 8u, 9u, 100u, 499u}) {
        Bytes out(capacity + 16, 0xEE);
        const std::size_t n = treeDecode(stream.data(), out.data(), capacity, data.size());
        EXPECT_EQ(n, capacity);
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + long(n), data.begin()));
        for (std::size_t i = capacity; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "wrote past capacity";
    }
}

TEST(TreeDecoder, StreamWithoutEndCodeStopsAtCapacity) {
    // Only the capacity ends an unterminated stream; the reads stay inside
    // the bits the symbols take, since capacity symbols come first.
    std::mt19937 rng(3);
    const auto tree = test::randomTree(rng, 16, false);
    Bytes data(64);
    for (auto& s : data) s = std::uint8_t(rng() % 16);
    Bytes stream = test::treeStream(tree, data, false);
    stream.resize(stream.size() + 16, 0);
    Bytes out(64);
    EXPECT_EQ(treeDecode(stream.data(), out.data(), out.size(), 0), 64u);
    EXPECT_EQ(out, data);
}

}  // namespace

}  // namespace kelvra::qeldrv32::core
