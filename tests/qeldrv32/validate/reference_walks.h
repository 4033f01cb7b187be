// Plain readings of the two stream kinds a frame holds, bit by bit and
// command by command as the decoder's rules state them, with the messages
// the validator gives, and the validator's own walks put in the same terms:
// what the stream walk tests and the differential fuzz target compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "qeldrv32/validate/stream_checks.h"

namespace kelvra::qeldrv32::validate::test {

using Bytes = std::vector<std::uint8_t>;

// Defaulted == compares every field, so a refusal, which sets only ok and message, matches another
// only by exact text. An accepted walk must also agree on count, first symbol and the first
// out-of-range literal.
struct Verdict {
    bool ok = false;
    std::string message;
    std::size_t count = 0;
    unsigned first = 0;
    bool outOfRange = false;
    std::size_t badPosition = 0;
    unsigned badValue = 0;

    bool operator==(const Verdict&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Verdict& v) {
    return os << (v.ok ? "ok " : "refused ") << v.message << " count " << v.count << " first " << v.first
              << " range " << v.outOfRange << "@" << v.badPosition << "=" << v.badValue;
}

// The tree walk as the decoder's rules state it, one bit at a time.
inline Verdict referenceTreeWalk(const Bytes& frame, std::size_t expected) {
    const std::string what = "luma";
    auto refuse = [&](const std::string& why) { return Verdict{false, what + ": " + why}; };
    if (frame.size() < 2) return refuse("tree header at offset 0 lies outside the " + std::to_string(frame.size()) + "-byte frame");
    // Byte 0 is the inner-node count n and byte 1 the end code e. Inner nodes are e + 1..e + n,
    // the root is e + n, and codes below e are symbols.
    const unsigned n = frame[0], e = frame[1];
    if (n == 0) return refuse("tree has no inner node (N = 0)");
    if (e + n >= 128) return refuse("tree codes reach " + std::to_string(e + n) + ", not below 128");
    if (2 + 2 * n > frame.size()) return refuse("tree pairs run past the frame end");
    for (unsigned i = 0; i < 2 * n; ++i)
        if (frame[2 + i] > e + n)
            return refuse("tree pair " + std::to_string(i / 2) + " names code " + std::to_string(frame[2 + i]) +
                          ", above the last node " + std::to_string(e + n));
    Verdict v;
    unsigned node = e + n;
    // Bits are read top bit first from byte 2 + 2n, and a node's pair is at 2 + 2 * (node - e -
    // 1), with bit 0 picking its first child. For n = 1, e = 2, pair {0, 2} and byte 0x20, bits 0,
    // 0, 1 give symbols 0, 0 and then the end code: count 2, first 0. Later bits are ignored.
    for (std::size_t bit = (2 + 2 * n) * 8; bit < frame.size() * 8; ++bit) {
        const unsigned c = frame[2 + 2 * (node - e - 1) + ((frame[bit / 8] >> (7 - bit % 8)) & 1)];
        if (c == e) {
            if (v.count != expected)
                return refuse("stream holds " + std::to_string(v.count) + " symbols, needs " + std::to_string(expected));
            v.ok = true;
            return v;
        }
        // A child may name any inner node, the root included, so trees can cycle; the walk still
        // ends because each step spends a bit.
        if (c > e) {
            node = c;
            continue;
        }
        if (v.count++ == 0) v.first = c;
        if (v.count > expected) return refuse("stream holds more than " + std::to_string(expected) + " symbols");
        node = e + n;
    }
    return refuse("bit stream runs past the frame end without its end code (after " + std::to_string(v.count) +
                  " symbols)");
}

// The LZ format command by command, as the decoder reads it.
inline Verdict referenceLzWalk(const Bytes& in, std::size_t capacity, unsigned low, unsigned high) {
    const std::string what = "chroma";
    auto refuse = [&](const std::string& why) { return Verdict{false, what + ": " + why}; };
    const std::string unended = "packed stream runs past the frame end without its end command";
    const std::string tooLong = "packed stream unpacks to more than " + std::to_string(capacity) + " bytes";
    Verdict v;
    std::size_t ip = 0;
    for (;;) {
        if (ip >= in.size()) return refuse(unended);
        const unsigned op = in[ip];
        const std::size_t left = in.size() - ip;
        std::size_t header = 1, literals = 0, offset = 0, length = 0;
        bool last = false;
        // Three copy forms, each with 0..3 literals before the copy: 0x00..0x7F plus one byte
        // copies 3..10 bytes from up to 1024 back; 0x80..0xBF plus two copies 4..67 from up to
        // 16384; 0xC0..0xDF plus three copies 5..1028 from up to 131072.
        if (op < 0x80) {
            if (left < 2) return refuse(unended);
            header = 2, literals = op & 3, offset = ((op & 0x60u) << 3) + in[ip + 1] + 1, length = ((op >> 2) & 7) + 3;
        } else if (op < 0xC0) {
            if (left < 3) return refuse(unended);
            header = 3, literals = in[ip + 1] >> 6, offset = ((in[ip + 1] & 0x3Fu) << 8) + in[ip + 2] + 1,
            length = (op & 0x3F) + 4;
        } else if (op < 0xE0) {
            if (left < 4) return refuse(unended);
            header = 4, literals = op & 3, offset = ((op & 0x10u) << 12) + (in[ip + 1] << 8) + in[ip + 2] + 1,
            length = ((op & 0x0Cu) << 6) + in[ip + 3] + 5;
        } else if (op < 0xFC) {
            // 0xE0..0xFB is a run of 4..112 literals with no copy; 0xFC..0xFF ends the stream
            // after 0..3 literals.
            literals = ((op & 0x1Fu) << 2) + 4;
        } else {
            literals = op & 3, last = true;
        }
        ip += header;
        if (literals > in.size() - ip) return refuse(unended);
        if (v.count + literals > capacity) return refuse(tooLong);
        for (std::size_t i = 0; i < literals; ++i) {
            const unsigned b = in[ip + i];
            // Only the first literal outside low..high is recorded, at its output position. It
            // does not refuse the stream, and copied bytes are not checked.
            if (!v.outOfRange && (b < low || b > high)) {
                v.outOfRange = true;
                v.badPosition = v.count + i;
                v.badValue = b;
            }
        }
        ip += literals;
        v.count += literals;
        if (last) {
            v.ok = true;
            return v;
        }
        // Only literal runs have length 0, since every copy form has at least 3.
        if (length == 0) continue;
        // A distance equal to the bytes produced so far copies from the first byte and is allowed.
        if (offset > v.count)
            return refuse("packed stream copies from before its output start (after " + std::to_string(v.count) +
                          " bytes)");
        if (v.count + length > capacity) return refuse(tooLong);
        v.count += length;
    }
}

// The validator's walks of the same stream, from its start.
inline Verdict validatorTreeWalk(const Bytes& frame, std::size_t expected, std::uint64_t hint) {
    const validate::FrameBytes bytes{frame.data(), frame.size()};
    auto r = validate::walkTreeStream(bytes, 0, expected, "luma", hint);
    if (!r) return Verdict{false, r.error().message};
    Verdict v;
    v.ok = true;
    v.count = r->symbols;
    // first is left 0 when there are no symbols, as the reference leaves it.
    v.first = r->symbols ? r->firstSymbol : 0;
    return v;
}

inline Verdict validatorLzWalk(const Bytes& in, std::size_t capacity, unsigned low, unsigned high,
                               std::uint64_t hint = ~std::uint64_t(0)) {
    const validate::FrameBytes bytes{in.data(), in.size()};
    auto r = validate::measureLzStream(bytes, 0, capacity, "chroma", low, high, hint);
    if (!r) return Verdict{false, r.error().message};
    Verdict v;
    v.ok = true;
    v.count = r->produced;
    v.outOfRange = r->outOfRange;
    // Position and value are zeroed when nothing is out of range, matching the reference's
    // defaults for ==.
    v.badPosition = r->outOfRange ? r->badPosition : 0;
    v.badValue = r->outOfRange ? r->badValue : 0;
    return v;
}

}  // namespace kelvra::qeldrv32::validate::test
