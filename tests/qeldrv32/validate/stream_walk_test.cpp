// The validator's stream walks against plain reference walks written here
// bit by bit and command by command: the same verdict, message and counts
// on coded streams of every length (short ones walked in one piece, long
// ones split in two), with long codes, looping trees, wrong symbol counts,
// cut and padded streams, honest and lying layout hints; and on LZ streams
// (long ones walked in pieces) well formed, cut, overflowing, copying from
// before the start or holding literals out of range.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/lz/lz.h"
#include "qeldrv32/encode/prefix_code.h"
#include "qeldrv32/validate/stream_checks.h"
#include "tests/qeldrv32/validate/reference_walks.h"

namespace kelvra::qeldrv32::validate {

namespace {

using test::Bytes;
using test::referenceLzWalk;
using test::referenceTreeWalk;
using test::validatorLzWalk;
using test::validatorTreeWalk;
using test::Verdict;

// Symbols drawn so that a few are common and some are rare enough to get
// codes longer than the validator's window.
Bytes skewedSymbols(std::mt19937& rng, std::size_t count, unsigned alphabet) {
    std::geometric_distribution<unsigned> geo(0.45);
    Bytes s(count);
    for (auto& b : s) b = static_cast<std::uint8_t>(std::min(geo(rng), alphabet - 1));
    return s;
}

TEST(TreeWalkTest, AgreesWithBitWalkOnCodedStreams) {
    std::mt19937 rng(7);
    const std::size_t lengths[] = {1, 9, 700, 5000, 30000};
    for (std::size_t length : lengths) {
        for (unsigned alphabet : {2u, 40u, 100u}) {
            const Bytes symbols = skewedSymbols(rng, length, alphabet);
            const Bytes stream = *encode::encodePrefixStream(symbols);
            Bytes frame = stream;
            for (int i = 0; i < 300; ++i) frame.push_back(static_cast<std::uint8_t>(rng()));
            const std::uint64_t hints[] = {stream.size(), 0, frame.size(), stream.size() / 3, ~std::uint64_t(0)};
            for (std::uint64_t hint : hints) {
                for (std::size_t expected : {length, length - 1, length + 1}) {
                    SCOPED_TRACE("length " + std::to_string(length) + " alphabet " + std::to_string(alphabet) +
                                 " hint " + std::to_string(hint) + " expected " + std::to_string(expected));
                    EXPECT_EQ(validatorTreeWalk(frame, expected, hint), referenceTreeWalk(frame, expected));
                }
            }
            // Cut short, the end code is missing.
            for (std::size_t cut : {stream.size() - 1, stream.size() / 2, std::size_t(5)}) {
                const Bytes cutFrame(stream.begin(), stream.begin() + std::min(cut, stream.size()));
                EXPECT_EQ(validatorTreeWalk(cutFrame, length, stream.size()), referenceTreeWalk(cutFrame, length))
                    << "cut at " << cut;
            }
        }
    }
}

// Arbitrary child tables: loops without output, unreachable end codes,
// nodes pointing at themselves; over random bits long enough to be split.
TEST(TreeWalkTest, AgreesWithBitWalkOnArbitraryTrees) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 400; ++trial) {
        const unsigned n = 1 + rng() % 12, e = rng() % 6;
        Bytes frame = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(e)};
        for (unsigned i = 0; i < 2 * n; ++i) frame.push_back(static_cast<std::uint8_t>(rng() % (e + n + 1)));
        const std::size_t bytes = trial % 2 ? 3000 : 1 + rng() % 64;
        // Mostly zero bits with some ones, so that both end codes and long
        // runs show up.
        for (std::size_t i = 0; i < bytes; ++i)
            frame.push_back(static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : (rng() % 2 ? 0x00 : 0xFF)));
        const std::size_t expected = rng() % (bytes * 3 + 1);
        const std::uint64_t hint = rng() % (frame.size() + 10);
        EXPECT_EQ(validatorTreeWalk(frame, expected, hint), referenceTreeWalk(frame, expected)) << "trial " << trial;
    }
}

TEST(LzWalkTest, AgreesWithCommandWalk) {
    std::mt19937 rng(3);
    struct Range {
        unsigned low, high;
    };
    const Range ranges[] = {{0, 255}, {1, 200}, {1, 7}, {1, 0}};
    for (int trial = 0; trial < 300; ++trial) {
        // Packed runs and noise, short and long, with a few bytes knocked
        // about (early, late or anywhere).
        Bytes data(1 + rng() % (trial % 2 ? 3000 : 40000));
        const unsigned noise = 2 + rng() % 6;
        for (auto& b : data) b = static_cast<std::uint8_t>(rng() % noise ? rng() % 8 : rng());
        if (trial % 6 == 5) {
            // In range but for one late byte.
            for (auto& b : data) b = static_cast<std::uint8_t>(1 + rng() % 7);
            data[data.size() * 3 / 4] = 9;
        }
        Bytes packed = lz::pack(data);
        if (trial % 3 == 1) packed[rng() % packed.size()] = static_cast<std::uint8_t>(rng());
        if (trial % 4 == 1) packed[packed.size() / 2 + rng() % (packed.size() / 2)] = static_cast<std::uint8_t>(rng());
        if (trial % 5 == 2) packed.resize(rng() % packed.size());
        if (trial % 7 == 3) packed.push_back(static_cast<std::uint8_t>(rng()));
        const std::size_t capacities[] = {data.size(), data.size() - 1, data.size() - data.size() / 3, 70000};
        // Long streams are walked in pieces split by the layout's hint:
        // honest, short, long, none.
        const std::uint64_t hints[] = {packed.size(), packed.size() / 3, packed.size() * 2, 0};
        for (std::size_t capacity : capacities)
            for (const Range& r : ranges)
                for (std::uint64_t hint : hints)
                    EXPECT_EQ(validatorLzWalk(packed, capacity, r.low, r.high, hint),
                              referenceLzWalk(packed, capacity, r.low, r.high))
                        << "trial " << trial << " capacity " << capacity << " range " << r.low << ".." << r.high
                        << " hint " << hint;
    }
}

TEST(LzWalkTest, AgreesWithCommandWalkOnRandomBytes) {
    std::mt19937 rng(5);
    for (int trial = 0; trial < 2000; ++trial) {
        Bytes in(1 + rng() % 40);
        for (auto& b : in) b = static_cast<std::uint8_t>(rng());
        EXPECT_EQ(validatorLzWalk(in, 500, 1, 9), referenceLzWalk(in, 500, 1, 9)) << "trial " << trial;
    }
}

}  // namespace

}  // namespace kelvra::qeldrv32::validate
