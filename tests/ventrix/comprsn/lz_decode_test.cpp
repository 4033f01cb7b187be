// lz_decode on the archive side: the documented command examples and streams
// that must decode to nothing rather than stray outside their buffers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/lz/lz.h"
#include "ventrix/comprsn/imp_d.h"

namespace kelvra::ventrix::comprsn {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes repeat(std::uint8_t value, std::size_t count) { return Bytes(count, value); }

// Bytes counting up from first, wrapping after 255; sequence(4) is 1, 2, 3, 4.
Bytes sequence(std::size_t count, std::uint8_t first = 1) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct GoodCase {
    const char* name;
    Bytes stream;
    Bytes expected;
};

class LzGoodStreamTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(LzGoodStreamTest, DecodesExactly) {
    const GoodCase& c = GetParam();
    // The decoder gets exactly the expected size. The eight 0xEE bytes after it are room it must
    // leave alone, and the last of them is checked.
    Bytes out(c.expected.size() + 8, 0xEE);
    const std::size_t produced =
        lz_decode(std::span<std::uint8_t>(out).first(c.expected.size()), c.stream);
    EXPECT_EQ(produced, c.expected.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.expected.size())),
              c.expected);
    EXPECT_EQ(out.back(), 0xEE);
}

// Every stream except EndWithThreeLiterals ends in 0xFC, which on its own decodes to nothing.
// OneLiteralThenCopy turns one 0x41 into four. ShortestLiteralRun and LongestLiteralRun carry 4
// and 112 literals after 0xE0 and 0xFB.
INSTANTIATE_TEST_SUITE_P(
    Commands, LzGoodStreamTest,
    ::testing::Values(
        GoodCase{"OneLiteralThenCopy", {0x01, 0x00, 0x41, 0xFC}, repeat(0x41, 4)},
        GoodCase{"EndRightAway", {0xFC}, {}},
        GoodCase{"EndWithThreeLiterals", {0xFF, 7, 8, 9}, {7, 8, 9}},
        GoodCase{"ShortestLiteralRun", concat(concat({0xE0}, sequence(4)), {0xFC}), sequence(4)},
        GoodCase{"LongestLiteralRun", concat(concat({0xFB}, sequence(112)), {0xFC}),
                 sequence(112)},
        // literals 1, length ((0x1D >> 2) & 7) + 3 = 10, distance 1
        GoodCase{"CopyOfTenAtDistanceOne", {0x1D, 0x00, 0x58, 0xFC}, repeat(0x58, 11)},
        // b1 = 0xC0 carries 3 literals; copy 4 from 3 back
        GoodCase{"ThreeByteCommandWithThreeLiterals",
                 {0x80, 0xC0, 0x02, 'a', 'b', 'c', 0xFC},
                 {'a', 'b', 'c', 'a', 'b', 'c', 'a'}}),
    [](const auto& p) { return std::string(p.param.name); });

struct BadCase {
    const char* name;
    Bytes stream;
    std::size_t capacity;
};

class LzBadStreamTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(LzBadStreamTest, DecodesToNothingInsideItsBuffer) {
    const BadCase& c = GetParam();
    Bytes out(c.capacity + 8, 0xEE);
    EXPECT_EQ(lz_decode(std::span<std::uint8_t>(out).first(c.capacity), c.stream), 0u);
    // Unlike the good cases, all eight bytes past the capacity are checked.
    for (std::size_t i = c.capacity; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE);
}

// CopyBeforeTheStart is OneLiteralThenCopy with 0x05 as its second byte. CopyPastTheOutput is the
// ten-byte copy stream, which needs 11 bytes, given only 5. LiteralsPastTheOutput puts 3 literals
// into 2 bytes.
INSTANTIATE_TEST_SUITE_P(
    Streams, LzBadStreamTest,
    ::testing::Values(BadCase{"NoInput", {}, 16},
                      BadCase{"NoEndCommand", {0xE0, 1, 2, 3, 4}, 16},
                      BadCase{"LiteralsPastTheInput", {0xE0, 1, 2}, 16},
                      BadCase{"CopyBeforeTheStart", {0x01, 0x05, 0x41, 0xFC}, 16},
                      BadCase{"CopyPastTheOutput", {0x1D, 0x00, 0x58, 0xFC}, 5},
                      BadCase{"LiteralsPastTheOutput", {0xFF, 1, 2, 3}, 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LzDecodeTest, PackedDataDecodesBack) {
    Bytes data;
    // 5000 bytes of (i * i) % 13 + i / 300; e.g. i = 10 gives 9 + 0 = 9.
    for (int i = 0; i < 5000; ++i) data.push_back(static_cast<std::uint8_t>((i * i) % 13 + i / 300));
    const Bytes packed = kelvra::lz::pack(data);
    Bytes out(data.size());
    // With no spare room in the output, the count must equal the data size.
    EXPECT_EQ(lz_decode(out, packed), data.size());
    EXPECT_EQ(out, data);
}

}  // namespace
}  // namespace kelvra::ventrix::comprsn
