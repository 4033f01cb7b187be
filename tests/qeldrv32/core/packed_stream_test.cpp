// Bounded unpacking of packed streams of unknown length.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "common/lz/lz.h"
#include "qeldrv32/core/packed_stream.h"
#include "tests/qeldrv32/support/reference.h"
#include "tests/qeldrv32/support/stream_builder.h"

namespace kelvra::qeldrv32::core {

namespace {

using test::Bytes;

// One unpacking example: a command stream and the bytes it must produce.
struct Case {
    const char* name;
    Bytes stream;
    Bytes output;
};

TEST(PackedStream, CommandExamples) {
    const Case cases[] = {
        {"end only", {0xFC}, {}},
        {"end with three literals", {0xFF, 7, 8, 9}, {7, 8, 9}},
        // One literal, then 0x00 0x00: offset 1, length 3, no literals.
        {"repeat last byte", {0xE0, 5, 6, 7, 8, 0x00, 0x00, 0xFC}, {5, 6, 7, 8, 8, 8, 8}},
        // 0x04 0x01: offset 2, length 4, copying bytes it has just produced.
        {"overlapping copy", {0xE0, 1, 2, 3, 4, 0x04, 0x01, 0xFC}, {1, 2, 3, 4, 3, 4, 3, 4}},
        {"long literal run", {0xE1, 1, 2, 3, 4, 5, 6, 7, 8, 0xFD, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        // 10xxxxxx: op 0x80 -> length 4, b1 0x40 -> one literal, offset b2 + 1 = 2.
        {"two-byte copy form", {0xE0, 1, 2, 3, 4, 0x80, 0x40, 0x01, 5, 0xFC}, {1, 2, 3, 4, 5, 4, 5, 4, 5}},
    };
    for (const auto& c : cases) {
        // Exact-size heap copy: a read past the end command is caught.
        auto in = std::make_unique<std::uint8_t[]>(c.stream.size());
        std::copy(c.stream.begin(), c.stream.end(), in.get());
        Bytes out(32, 0);
        // The 32-byte capacity is larger than every expected output, so only the end command stops
        // these streams.
        const std::size_t n = unpackStream(in.get(), out.data(), out.size());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + long(n)), c.output) << c.name;
        // Given the output size, the length counts every stream byte up to and including the end
        // command, for example 4 for {0xFF, 7, 8, 9}.
        EXPECT_EQ(packedStreamLength(in.get(), out.size()), c.stream.size()) << c.name;
    }
}

TEST(PackedStream, PackedDataRoundTrips) {
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        // Sizes run from 0 to 19999 bytes, so an empty input is packed too.
        Bytes data(rng() % 20000);
        // An alphabet of 1 to 8 values makes runs and repeats that the packer turns into copies.
        const unsigned alphabet = 1 + rng() % 8;
        for (auto& b : data) b = std::uint8_t(rng() % alphabet);
        const Bytes packed = lz::pack(data);
        auto in = std::make_unique<std::uint8_t[]>(packed.size());
        std::copy(packed.begin(), packed.end(), in.get());
        EXPECT_EQ(packedStreamLength(in.get(), data.size()), packed.size());
        Bytes out(data.size());
        ASSERT_EQ(unpackStream(in.get(), out.data(), out.size()), data.size());
        EXPECT_EQ(out, data);
        // The reference reading, which takes no capacity, must agree as well.
        EXPECT_EQ(test::referenceUnpack(in.get()), data);
    }
}

TEST(PackedStream, OutputStopsAtCapacity) {
    Bytes data(300);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i);
    const Bytes packed = test::literalStream(data);
    Bytes out(400, 0xEE);
    // The capacity of 100 is far below the 300 literals and the 400-byte buffer; the test accepts
    // stopping short of 100, but no byte past it may change.
    const std::size_t n = unpackStream(packed.data(), out.data(), 100);
    EXPECT_LE(n, 100u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + long(n), data.begin()));
    for (std::size_t i = 100; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE);
}

TEST(PackedStream, CopyBeforeStartOfOutputStops) {
    // A copy reaching further back than the four bytes written so far ends the stream, so only the
    // literals are returned.
    const Bytes stream{0xE0, 1, 2, 3, 4, 0x00, 0x05, 0xFC};  // offset 6 after four bytes
    Bytes out(16, 0);
    EXPECT_EQ(unpackStream(stream.data(), out.data(), out.size()), 4u);
}

}  // namespace

}  // namespace kelvra::qeldrv32::core
