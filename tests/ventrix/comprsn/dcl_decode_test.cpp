// dcl_decode over streams from another implode implementation and from our own
// encoder, and its refusals: bad headers, truncation, and output that does not
// fit the member's buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/base/file_io.h"
#include "ventrix/comprsn/dcl_encode.h"
#include "ventrix/comprsn/imp_d.h"

namespace kelvra::ventrix::comprsn {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads from the folder named in KELVRA_TEST_DATA, or the current folder when it is unset. A
// failed read is recorded as a test failure and gives an empty vector.
Bytes dataFile(const std::string& name) {
    const char* dir = std::getenv("KELVRA_TEST_DATA");
    auto bytes = kelvra::readWholeFile(std::string(dir ? dir : ".") + "/" + name);
    EXPECT_TRUE(bytes.ok()) << name;
    return bytes.ok() ? *bytes : Bytes{};
}

Bytes patterned(std::size_t size) {
    Bytes data(size);
    // Each byte is ((i * 31) % 251) ^ (i >> 7) cut to 8 bits; e.g. i = 300 gives 13 ^ 2 = 15.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>((i * 31) % 251 ^ (i >> 7));
    return data;
}

// Decodes into a buffer of `capacity` bytes that sits between guard bytes.
std::size_t decodeGuarded(const Bytes& stream, std::size_t capacity, Bytes& out) {
    // The decoder sees only the middle capacity bytes of a buffer filled with 0xA5. Any write
    // outside its span shows up in the 64 guard bytes on either side.
    constexpr std::size_t kGuard = 64;
    Bytes buffer(capacity + 2 * kGuard, 0xA5);
    const std::size_t produced =
        dcl_decode(std::span<std::uint8_t>(buffer).subspan(kGuard, capacity), stream);
    for (std::size_t i = 0; i < kGuard; ++i) {
        EXPECT_EQ(buffer[i], 0xA5) << "guard before the output overwritten";
        EXPECT_EQ(buffer[kGuard + capacity + i], 0xA5) << "guard after the output overwritten";
    }
    // out takes the whole span, not just the produced bytes, so a short decode leaves 0xA5 filler
    // at its end.
    out.assign(buffer.begin() + kGuard, buffer.begin() + static_cast<std::ptrdiff_t>(kGuard + capacity));
    return produced;
}

class ForeignStreamTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ForeignStreamTest, DecodesExactly) {
    const std::string stream = GetParam();
    // The part of the stream name before the first dot picks the plain file. text.binary1024.dcl
    // is checked against text.txt, and every binary. stream against binary.bin.
    const Bytes plain = dataFile(stream.substr(0, stream.find('.')) ==
                                         "text" ? "text.txt" : "binary.bin");
    Bytes out;
    EXPECT_EQ(decodeGuarded(dataFile(stream), plain.size(), out), plain.size());
    EXPECT_EQ(out, plain);
}

INSTANTIATE_TEST_SUITE_P(
    ModesAndDictionaries, ForeignStreamTest,
    ::testing::Values("text.binary1024.dcl", "text.binary2048.dcl", "text.binary4096.dcl",
                      "text.ascii1024.dcl", "text.ascii2048.dcl", "text.ascii4096.dcl",
                      "binary.binary1024.dcl", "binary.binary2048.dcl", "binary.binary4096.dcl",
                      "binary.ascii1024.dcl", "binary.ascii2048.dcl", "binary.ascii4096.dcl"),
    [](const auto& p) {
        // Dots become underscores, since test names may hold only letters, digits and underscores.
        std::string name = p.param;
        for (char& c : name)
            if (c == '.') c = '_';
        return name;
    });

TEST(DclRoundTripTest, EncoderOutputDecodesInEveryMode) {
    // Every literal mode is tried with each of the three dictionary sizes that the foreign streams
    // also use.
    const Bytes plain = patterned(20000);
    for (auto mode : {DclLiteralMode::Binary, DclLiteralMode::Ascii}) {
        for (unsigned int dictionary : {1024u, 2048u, 4096u}) {
            auto stream = dcl_encode(plain, {mode, dictionary});
            ASSERT_TRUE(stream.ok());
            Bytes out;
            EXPECT_EQ(decodeGuarded(*stream, plain.size(), out), plain.size()) << dictionary;
            EXPECT_EQ(out, plain);
        }
    }
}

TEST(DclEncodeTest, RefusesUnknownDictionarySize) {
    // 3000 is none of the sizes 1024, 2048 and 4096 used above, and encoding with it must fail.
    EXPECT_FALSE(dcl_encode(patterned(10), {DclLiteralMode::Binary, 3000}).ok());
}

struct BadStreamCase {
    const char* name;
    std::size_t keep;        // bytes of the good stream kept; 0 = all
    int patchAt;             // -1: no patch
    std::uint8_t patchValue;
};

class BadStreamTest : public ::testing::TestWithParam<BadStreamCase> {};

// Starts from a good stream of text.txt, cuts it to keep bytes, then patches one byte. The patch
// index must lie below keep when both are set.
TEST_P(BadStreamTest, DecodesToNothing) {
    const BadStreamCase& c = GetParam();
    const Bytes plain = dataFile("text.txt");
    Bytes stream = dataFile("text.binary4096.dcl");
    if (c.keep != 0) stream.resize(c.keep);
    if (c.patchAt >= 0) stream[static_cast<std::size_t>(c.patchAt)] = c.patchValue;
    Bytes out;
    EXPECT_EQ(decodeGuarded(stream, plain.size(), out), 0u);
}

// Empty is a single byte set to 0. The last three cases write 3 or 7 into byte 1, or 2 into byte
// 0, of the full good stream.
INSTANTIATE_TEST_SUITE_P(
    Streams, BadStreamTest,
    ::testing::Values(BadStreamCase{"Empty", 1, 0, 0},  // resized to 1 byte below
                      BadStreamCase{"HeaderOnly", 4, -1, 0},
                      BadStreamCase{"TruncatedMidway", 1200, -1, 0},
                      BadStreamCase{"DictionaryTooSmall", 0, 1, 3},
                      BadStreamCase{"DictionaryTooLarge", 0, 1, 7},
                      BadStreamCase{"UnknownLiteralMode", 0, 0, 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DclDecodeTest, NoInputDecodesToNothing) {
    Bytes out(16);
    EXPECT_EQ(dcl_decode(out, {}), 0u);
}

// The buffer is 100 bytes larger than needed, and the result must be the decoded size, not the
// capacity.
TEST(DclDecodeTest, ShorterStreamThanTheBufferGivesItsOwnSize) {
    const Bytes plain = dataFile("text.txt");
    Bytes out;
    EXPECT_EQ(decodeGuarded(dataFile("text.ascii2048.dcl"), plain.size() + 100, out), plain.size());
}

// One byte too little room must give 0, with the guards still intact.
TEST(DclDecodeTest, OutputLargerThanTheBufferIsRefusedWithoutWritingPastIt) {
    const Bytes plain = dataFile("binary.bin");
    Bytes out;
    EXPECT_EQ(decodeGuarded(dataFile("binary.binary4096.dcl"), plain.size() - 1, out), 0u);
}

// explode hands out 4096-byte chunks. With a buffer of 4096 + 100 bytes for
// 8292 bytes of data, the second chunk overflows and is dropped while the last
// one would still fit and make the total equal the buffer: that must not pass
// as a good decode.
TEST(DclDecodeTest, DroppedChunkIsNotHiddenByLaterChunks) {
    // Encoded with dcl_encode's default options.
    const Bytes plain = patterned(2 * 4096 + 100);
    auto stream = dcl_encode(plain);
    ASSERT_TRUE(stream.ok());
    Bytes out;
    EXPECT_EQ(decodeGuarded(*stream, 4096 + 100, out), 0u);
}

}  // namespace
}  // namespace kelvra::ventrix::comprsn
