// The unpacker against a plain reading of the command table, on fixed
// examples, on random command streams, and on streams that break the limits.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/lz/lz.h"

namespace kelvra::lz {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Straight from the command table, with no bounds checks: only for streams
// known to keep the limits.
Bytes referenceUnpack(const Bytes& in) {
    // Reads each command as an opcode with zero to three more bytes, then its literals, then for
    // copies len bytes taken off bytes back. It copies one byte at a time, so an overlapping copy
    // repeats bytes it has just written.
    Bytes out;
    std::size_t ip = 0;
    for (;;) {
        unsigned op = in[ip++];
        std::size_t lit = 0, off = 0, len = 0;
        bool end = false;
        // Short form: bits 0x60 scaled by 8 plus b1 give offsets 1..1024, and lengths are 3..10.
        // For example, 0x06 0x01 gives 2 literals, offset 2 and length 4.
        if ((op & 0x80) == 0) {
            unsigned b1 = in[ip++];
            lit = op & 3; off = (op & 0x60) * 8 + b1 + 1; len = ((op >> 2) & 7) + 3;
        } else if ((op & 0xC0) == 0x80) {
            unsigned b1 = in[ip++], b2 = in[ip++];
            // Medium form: the literal count rides in b1's top two bits, offsets are 1..16384 and
            // lengths are 4..67.
            lit = b1 >> 6; off = (b1 & 0x3F) * 256 + b2 + 1; len = (op & 0x3F) + 4;
        } else if ((op & 0xE0) == 0xC0) {
            unsigned b1 = in[ip++], b2 = in[ip++], b3 = in[ip++];
            // Long form: op bit 0x10 adds 65536 to the offset, up to 131072, and bits 0x0C add
            // multiples of 256 to the length, up to 1028. For example, 0xCC 0x00 0x6F 0xFF gives
            // offset 112 and length 1028.
            lit = op & 3; off = (op & 0x10) * 4096 + b1 * 256 + b2 + 1; len = (op & 0x0C) * 64 + b3 + 5;
        } else if (op < 0xFC) {
            // Ops 0xE0..0xFB are literal runs of 4 to 112 bytes in steps of 4.
            lit = (op & 0x1F) * 4 + 4;
        } else {
            // Ops 0xFC..0xFF end the stream after 0 to 3 literals.
            lit = op & 3; end = true;
        }
        for (std::size_t i = 0; i < lit; ++i) out.push_back(in[ip++]);
        if (end) return out;
        for (std::size_t i = 0; i < len; ++i) out.push_back(out[out.size() - off]);
    }
}

// The buffer starts at capacity and is trimmed to what the unpacker reports, so a failed stream
// returns only the bytes written before it stopped.
Bytes unpackAll(const Bytes& in, std::size_t capacity, UnpackResult* result = nullptr) {
    Bytes out(capacity);
    auto r = unpack(in.data(), in.size(), out.data(), out.size());
    out.resize(r.produced);
    if (result) *result = r;
    return out;
}

struct Example {
    const char* name;
    Bytes stream;
    Bytes expected;
};

TEST(LzUnpack, Examples) {
    const Example examples[] = {
        {"end alone", {0xFC}, {}},
        {"end with three literals", {0xFF, 7, 8, 9}, {7, 8, 9}},
        {"short copy of distance one", {0x01, 0x00, 5, 0xFC}, {5, 5, 5, 5}},
        {"short copy repeats the last byte", {0xE0, 1, 2, 3, 4, 0x00, 0x00, 0xFC}, {1, 2, 3, 4, 4, 4, 4}},
        {"literal run of four", {0xE0, 1, 2, 3, 4, 0xFC}, {1, 2, 3, 4}},
        {"short copy with two literals", {0x06, 0x01, 1, 2, 0xFC}, {1, 2, 1, 2, 1, 2}},
        {"medium copy carries its literals in b1", {0x80, 0x40, 0x00, 9, 0xFC}, {9, 9, 9, 9, 9}},
        {"long copy of minimum length", {0xC2, 0x00, 0x01, 0x00, 1, 2, 0xFC}, {1, 2, 1, 2, 1, 2, 1}},
    };
    for (const auto& e : examples) {
        UnpackResult r;
        // 64 bytes of room is more than any example needs. consumed equal to the stream size shows
        // the end command is read last.
        EXPECT_EQ(unpackAll(e.stream, 64, &r), e.expected) << e.name;
        EXPECT_EQ(r.status, UnpackStatus::Ok) << e.name;
        EXPECT_EQ(r.consumed, e.stream.size()) << e.name;
    }
}

TEST(LzUnpack, LongestLiteralRunAndLongestCopy) {
    // 0xFB is the largest literal run: 0x1B*4+4 = 112.
    Bytes stream{0xFB};  // 112 literals
    for (int i = 0; i < 112; ++i) stream.push_back(static_cast<std::uint8_t>(i));
    stream.insert(stream.end(), {0xCC, 0x00, 0x6F, 0xFF, 0xFC});  // length 1028, distance 112
    Bytes out = unpackAll(stream, 2000);
    ASSERT_EQ(out.size(), 112u + 1028u);
    EXPECT_EQ(out, referenceUnpack(stream));
}

struct Failure {
    const char* name;
    Bytes stream;
    std::size_t capacity;
    UnpackStatus status;
    std::size_t produced;
};

TEST(LzUnpack, RefusesStreamsThatBreakTheLimits) {
    // Literals cut short are not written at all, but a command's literals stay when its copy
    // fails. "copy before the start" keeps the 7 and then finds distance 2 with one byte out.
    // "copy past capacity" writes 1 literal and then needs a copy of length 10, 11 bytes in all
    // against 8.
    const Failure failures[] = {
        {"empty input", {}, 16, UnpackStatus::TruncatedInput, 0},
        {"no end command", {0xE0, 1, 2, 3, 4}, 16, UnpackStatus::TruncatedInput, 4},
        {"command cut short", {0xE0, 1, 2, 3, 4, 0x80, 0x00}, 16, UnpackStatus::TruncatedInput, 4},
        {"literals cut short", {0xE0, 1, 2}, 16, UnpackStatus::TruncatedInput, 0},
        {"copy before the start", {0x01, 0x01, 7, 0xFC}, 16, UnpackStatus::BadDistance, 1},
        {"far copy before the start", {0xD0, 0x00, 0x00, 0x00, 0xFC}, 16, UnpackStatus::BadDistance, 0},
        {"copy at the very start", {0x00, 0x00, 0xFC}, 16, UnpackStatus::BadDistance, 0},
        {"literals past capacity", {0xE0, 1, 2, 3, 4, 0xFC}, 3, UnpackStatus::OutputOverflow, 0},
        {"copy past capacity", {0x1D, 0x00, 1, 0xFC}, 8, UnpackStatus::OutputOverflow, 1},
        {"end literals past capacity", {0xFF, 1, 2, 3}, 2, UnpackStatus::OutputOverflow, 0},
    };
    for (const auto& f : failures) {
        UnpackResult r;
        unpackAll(f.stream, f.capacity, &r);
        EXPECT_EQ(r.status, f.status) << f.name;
        EXPECT_EQ(r.produced, f.produced) << f.name;
        // Every failure status has a non-empty description.
        EXPECT_NE(std::string(describe(r.status)), "") << f.name;
    }
}

TEST(LzUnpack, NeverWritesPastCapacity) {
    // A guard area after the capacity must stay untouched whatever the stream.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        Bytes stream(1 + rng() % 64);
        for (auto& b : stream) b = static_cast<std::uint8_t>(rng());
        const std::size_t capacity = rng() % 200;
        Bytes out(capacity + 64, 0xAA);
        auto r = unpack(stream.data(), stream.size(), out.data(), capacity);
        // Even on failure, produced and consumed must stay within their buffers.
        ASSERT_LE(r.produced, capacity);
        ASSERT_LE(r.consumed, stream.size());
        for (std::size_t i = capacity; i < out.size(); ++i) ASSERT_EQ(out[i], 0xAA) << "round " << round;
    }
}

// Random command streams that keep the limits, built command by command.
Bytes randomValidStream(std::mt19937& rng, std::size_t commands) {
    // produced counts the output so far. Each copy's offset is drawn from 1 up to produced plus
    // the command's own literals, which come out before the copy, and is capped by the form's
    // limit. So no copy reaches before the start.
    Bytes s;
    std::size_t produced = 0;
    auto literals = [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<std::uint8_t>(rng() % 4));
        produced += n;
    };
    for (std::size_t c = 0; c < commands; ++c) {
        const unsigned kind = rng() % 4;
        const unsigned lit = rng() % 4;
        // With no output yet and no literals, a copy would have no source, so a literal run is
        // forced.
        if (kind == 0 || produced + lit < 1) {
            // rng()%28 keeps the op at 0xE0..0xFB, below the end codes.
            const unsigned run = rng() % 28;
            s.push_back(static_cast<std::uint8_t>(0xE0 | run));
            literals(run * 4 + 4);
        } else if (kind == 1) {
            const std::size_t off = 1 + rng() % std::min<std::size_t>(produced + lit, 1024);
            const unsigned len = rng() % 8;
            // Inverse of the short form: bits 8 and 9 of off-1 move to op bits 5 and 6, and the
            // low byte goes to b1. For example, off 1024 gives off-1 = 1023, op bits 0x60 and b1
            // 255.
            s.push_back(static_cast<std::uint8_t>((((off - 1) >> 3) & 0x60) | (len << 2) | lit));
            s.push_back(static_cast<std::uint8_t>(off - 1));
            literals(lit);
            produced += len + 3;
        } else if (kind == 2) {
            const std::size_t off = 1 + rng() % std::min<std::size_t>(produced + lit, 16384);
            const unsigned len = rng() % 64;
            s.push_back(static_cast<std::uint8_t>(0x80 | len));
            // b1 carries the literal count in its top two bits and the high six bits of off-1
            // below them.
            s.push_back(static_cast<std::uint8_t>((lit << 6) | ((off - 1) >> 8)));
            s.push_back(static_cast<std::uint8_t>(off - 1));
            literals(lit);
            produced += len + 4;
        } else {
            const std::size_t off = 1 + rng() % std::min<std::size_t>(produced + lit, 131072);
            const unsigned len = rng() % 1024;
            // Bit 16 of off-1 goes to 0x10 and bits 8 and 9 of len go to 0x0C, with the rest in
            // b1..b3. For example, off 131072 with len 1023 (length 1028) fills both fields.
            s.push_back(static_cast<std::uint8_t>(0xC0 | (((off - 1) >> 12) & 0x10) | ((len >> 6) & 0x0C) | lit));
            s.push_back(static_cast<std::uint8_t>((off - 1) >> 8));
            s.push_back(static_cast<std::uint8_t>(off - 1));
            s.push_back(static_cast<std::uint8_t>(len));
            literals(lit);
            produced += len + 5;
        }
    }
    // The end command carries 0 to 3 trailing literals.
    const unsigned last = rng() % 4;
    s.push_back(static_cast<std::uint8_t>(0xFC | last));
    literals(last);
    return s;
}

TEST(LzUnpack, MatchesThePlainReadingOnRandomStreams) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; ++round) {
        Bytes stream = randomValidStream(rng, 1 + rng() % 200);
        Bytes expected = referenceUnpack(stream);
        UnpackResult r;
        // Exactly the size needed: the wide copies must not need slack.
        EXPECT_EQ(unpackAll(stream, expected.size(), &r), expected) << "round " << round;
        EXPECT_TRUE(r.ok());
        // A larger buffer must give the same bytes.
        EXPECT_EQ(unpackAll(stream, expected.size() + 100), expected) << "round " << round;
    }
}

}  // namespace

namespace {

// Far from both ends the unpacker takes its fast path; the distance check
// must hold there too.
TEST(LzUnpack, RefusesBadDistanceFarFromTheEnds) {
    // Three 112-byte literal runs put 336 bytes out before the bad copy, with 200 more commands
    // behind it.
    Bytes stream;
    for (int run = 0; run < 3; ++run) {
        stream.push_back(0xFB);
        for (int i = 0; i < 112; ++i) stream.push_back(static_cast<std::uint8_t>(i));
    }
    stream.insert(stream.end(), {0xD0, 0x00, 0x00, 0x00});  // distance 65537
    stream.insert(stream.end(), 200, 0xE0);                  // filler the unpacker must not reach
    stream.push_back(0xFC);
    Bytes out(100000);
    auto r = unpack(stream.data(), stream.size(), out.data(), out.size());
    EXPECT_EQ(r.status, UnpackStatus::BadDistance);
    // Output stops at the 336 literals; the bad copy writes nothing.
    EXPECT_EQ(r.produced, 336u);
}

}  // namespace

}  // namespace kelvra::lz
