// The packer: everything it packs unpacks to the same bytes, it uses every
// command form, and it compresses redundant data well.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/lz/lz.h"

namespace kelvra::lz {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Packs with the given options and unpacks into a buffer of exactly the original size, so any
// surplus output is refused. consumed must equal the packed size, so nothing may follow the end
// command.
Bytes roundTrip(const Bytes& data, const PackOptions& options = {}) {
    Bytes packed = pack(data, options);
    Bytes out(data.size());
    auto r = unpack(packed.data(), packed.size(), out.data(), out.size());
    EXPECT_TRUE(r.ok()) << describe(r.status);
    EXPECT_EQ(r.consumed, packed.size());
    out.resize(r.produced);
    return out;
}

// Gives the same text on every run, from eight words picked with a fixed seed. The resize cuts the
// last word to reach the exact size.
Bytes text(std::size_t size) {
    const std::string words[] = {"the ", "quick ", "movie ", "script ", "archive ", "button ", "\n", "install "};
    std::mt19937 rng(5);
    Bytes out;
    while (out.size() < size) {
        const auto& w = words[rng() % 8];
        out.insert(out.end(), w.begin(), w.end());
    }
    out.resize(size);
    return out;
}

// Each byte falls in 0..alphabet-1, so an alphabet of 3 gives many short repeats and an alphabet
// of 1 gives a run of zeros.
Bytes randomBytes(std::size_t size, unsigned seed, unsigned alphabet = 256) {
    std::mt19937 rng(seed);
    Bytes out(size);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng() % alphabet);
    return out;
}

// Distant repeats that only the long forms can reach.
Bytes farRepeats() {
    // The second copy of block starts 40000 bytes after the first. The last 3000 bytes repeat
    // block's start after 140000 bytes of other data.
    Bytes block = randomBytes(40000, 9);
    Bytes out = block;
    out.insert(out.end(), block.begin(), block.end());
    Bytes tail = randomBytes(100000, 10);
    out.insert(out.end(), tail.begin(), tail.end());
    out.insert(out.end(), block.begin(), block.begin() + 3000);
    return out;
}

TEST(LzPack, RoundTripsVariedData) {
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"one byte", {42}},
        {"three bytes", {1, 2, 3}},
        {"five equal bytes", Bytes(5, 9)},
        {"zeros", Bytes(300000, 0)},
        {"text", text(100000)},
        {"random", randomBytes(70000, 1)},
        {"small alphabet", randomBytes(50000, 2, 3)},
        {"far repeats", farRepeats()},
    };
    for (const auto& [name, data] : cases) {
        EXPECT_EQ(roundTrip(data), data) << name;
        // Each case also runs with a chain limit of 4 and no lazy matching, so the round trip
        // holds under other search settings as well.
        EXPECT_EQ(roundTrip(data, {.maxChainLength = 4, .lazyMatching = false}), data) << name;
    }
}

TEST(LzPack, RoundTripsRandomMixtures) {
    std::mt19937 rng(77);
    for (int round = 0; round < 100; ++round) {
        Bytes data;
        const int pieces = 1 + rng() % 20;
        for (int p = 0; p < pieces; ++p) {
            const std::size_t len = rng() % 3000;
            if (rng() % 2 && !data.empty()) {
                const std::size_t from = rng() % data.size();
                // The index stays below data.size() because the remainder is less than size -
                // from. As data grows inside the loop, the copy can overlap bytes it has just
                // pushed. A len of 0 adds nothing.
                for (std::size_t i = 0; i < len; ++i) data.push_back(data[from + i % (data.size() - from)]);
            } else {
                Bytes r = randomBytes(len, rng(), 1 + rng() % 256);
                data.insert(data.end(), r.begin(), r.end());
            }
        }
        EXPECT_EQ(roundTrip(data), data) << "round " << round;
    }
}

TEST(LzPack, UsesEveryCommandForm) {
    Bytes data = text(20000);
    Bytes far = farRepeats();
    data.insert(data.end(), far.begin(), far.end());
    Bytes packed = pack(data);
    bool shortCopy = false, mediumCopy = false, longCopy = false, run = false;
    std::size_t ip = 0;
    // Walks the stream by command length only: the opcode range picks the form. The literal count
    // sits in op's low two bits, or in b1's top two bits for the medium form, or is (op &
    // 0x1F)*4+4 for a literal run. For example, 0xE3 skips 1 + 16 bytes. Any op from 0xFC up ends
    // the walk.
    for (;;) {
        const unsigned op = packed.at(ip);
        if (op < 0x80) { shortCopy = true; ip += 2 + (op & 3); }
        else if (op < 0xC0) { mediumCopy = true; ip += 3 + (packed.at(ip + 1) >> 6); }
        else if (op < 0xE0) { longCopy = true; ip += 4 + (op & 3); }
        else if (op < 0xFC) { run = true; ip += 1 + (op & 0x1F) * 4 + 4; }
        else break;
    }
    EXPECT_TRUE(shortCopy && mediumCopy && longCopy && run);
}

TEST(LzPack, CompressesRedundantData) {
    // The longest copy, 1028 bytes for a 4-byte command, covers 100000 zeros in about 98 commands,
    // near 390 bytes. For random data, a literal run holds at most 112 bytes behind a one-byte
    // header, so about 893 headers fit under the 1% allowed.
    EXPECT_LT(pack(Bytes(100000, 0)).size(), 500u);
    // Text built from eight words must shrink below a third of its size.
    EXPECT_LT(pack(text(100000)).size(), 100000u / 3);
    // Incompressible data grows only by the run headers.
    EXPECT_LT(pack(randomBytes(100000, 3)).size(), 100000u + 100000u / 100);
}

}  // namespace

}  // namespace kelvra::lz
