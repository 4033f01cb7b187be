// Walking an LZ-packed stream for the frame validator without unpacking it.
// Commands are decoded through a table indexed by the op byte, so that the
// four command forms cost the same few loads and no branch on the form; the
// last three bytes of a stream go through the plain decoding, which never
// reads a parameter byte past the frame.
#include <array>
#include <string>

#include "qeldrv32/validate/stream_checks.h"

namespace qel::validate {

namespace {

// One command: parameter bytes, literals, and the copy (offset 0 and length
// 0 when there is none).
struct LzCommand {
    std::size_t header = 1;
    std::size_t literals = 0;
    std::size_t offset = 0;
    std::size_t length = 0;
    bool last = false;
};

// Decodes the command at in[0]; `left` (>= 1) bytes remain. False when its
// parameter bytes pass the end.
bool readCommand(const std::uint8_t* in, std::size_t left, LzCommand& c) {
    const unsigned op = in[0];
    if (op < 0x80) {
        if (left < 2) return false;
        c = {2, op & 3u, ((op & 0x60u) << 3) + in[1] + 1u, ((op >> 2) & 7u) + 3u, false};
    } else if (op < 0xC0) {
        if (left < 3) return false;
        c = {3, std::size_t(in[1] >> 6), ((in[1] & 0x3Fu) << 8) + in[2] + 1u, (op & 0x3Fu) + 4u, false};
    } else if (op < 0xE0) {
        if (left < 4) return false;
        c = {4, op & 3u, ((op & 0x10u) << 12) + (unsigned(in[1]) << 8) + in[2] + 1u, ((op & 0x0Cu) << 6) + in[3] + 5u,
             false};
    } else if (op < 0xFC) {
        c = {1, ((op & 0x1Fu) << 2) + 4u, 0, 0, false};
    } else {
        c = {1, op & 3u, 0, 0, true};
    }
    return true;
}

// readCommand as arithmetic on the op byte's row, given the three bytes
// after it (whether the command uses them or not):
//   literals = literalBase + ((b1 >> 6) & literalMask)
//   offset   = offsetBase + ((b1 << 8 | b2) >> offsetShift & offsetMask)
//   length   = lengthBase + (b3 & lengthMask)
struct OpRow {
    std::uint32_t offsetBase = 0;
    std::uint16_t offsetMask = 0;
    std::uint16_t lengthBase = 0;
    std::uint8_t offsetShift = 0;
    std::uint8_t literalBase = 0;
    std::uint8_t literalMask = 0;
    std::uint8_t lengthMask = 0;
    std::uint8_t header = 1;
    bool last = false;
};

constexpr std::array<OpRow, 256> makeOpRows() {
    std::array<OpRow, 256> rows{};
    for (unsigned op = 0; op < 256; ++op) {
        OpRow& r = rows[op];
        if (op < 0x80) {
            r = {((op & 0x60u) << 3) + 1u, 0xFF, std::uint16_t(((op >> 2) & 7u) + 3u), 8, std::uint8_t(op & 3u), 0, 0,
                 2, false};
        } else if (op < 0xC0) {
            r = {1, 0x3FFF, std::uint16_t((op & 0x3Fu) + 4u), 0, 0, 3, 0, 3, false};
        } else if (op < 0xE0) {
            r = {((op & 0x10u) << 12) + 1u, 0xFFFF, std::uint16_t(((op & 0x0Cu) << 6) + 5u), 0, std::uint8_t(op & 3u),
                 0, 0xFF, 4, false};
        } else if (op < 0xFC) {
            r = {0, 0, 0, 0, std::uint8_t(((op & 0x1Fu) << 2) + 4u), 0, 0, 1, false};
        } else {
            r = {0, 0, 0, 0, std::uint8_t(op & 3u), 0, 0, 1, true};
        }
    }
    return rows;
}

constexpr std::array<OpRow, 256> kOpRows = makeOpRows();

inline LzCommand decodeWithRow(const std::uint8_t* in) {
    const OpRow& r = kOpRows[in[0]];
    const unsigned b1 = in[1], b2 = in[2], b3 = in[3];
    return {r.header, r.literalBase + ((b1 >> 6) & r.literalMask),
            r.offsetBase + ((((b1 << 8) | b2) >> r.offsetShift) & r.offsetMask), r.lengthBase + (b3 & r.lengthMask),
            r.last};
}

// Index of the first byte outside low..high, or size when there is none.
inline std::size_t firstOutside(const std::uint8_t* p, std::size_t size, unsigned low, unsigned high) {
    if (low > high) return 0;  // an empty range (no table entries) refuses every byte
    const unsigned span = high - low;
    for (std::size_t i = 0; i < size; ++i)
        if (unsigned(p[i]) - low > span) return i;
    return size;
}

}  // namespace

kelvra::Result<LzMeasure> measureLzStream(FrameBytes frame, std::uint64_t start, std::size_t capacity,
                                          const std::string& what, unsigned low, unsigned high) {
    if (start >= frame.size)
        return streamError(what, "packed stream at offset " + std::to_string(start) + " lies outside the " +
                                     std::to_string(frame.size) + "-byte frame");
    const std::uint8_t* in = frame.data + start;
    const std::size_t size = frame.size - start;
    const bool checkRange = low > 0 || high < 255;
    auto unended = [&] { return streamError(what, "packed stream runs past the frame end without its end command"); };
    auto tooLong = [&] {
        return streamError(what, "packed stream unpacks to more than " + std::to_string(capacity) + " bytes");
    };
    LzMeasure m;
    std::size_t ip = 0;
    for (;;) {
        LzCommand c;
        if (size - ip >= 4) {
            c = decodeWithRow(in + ip);
        } else if (ip >= size || !readCommand(in + ip, size - ip, c)) {
            return unended();
        }
        ip += c.header;
        if (c.literals > size - ip) return unended();
        if (c.literals > capacity - m.produced) return tooLong();
        if (checkRange && !m.outOfRange) {
            const std::size_t at = firstOutside(in + ip, c.literals, low, high);
            if (at < c.literals) {
                m.outOfRange = true;
                m.badPosition = m.produced + at;
                m.badValue = in[ip + at];
            }
        }
        ip += c.literals;
        m.produced += c.literals;
        if (c.last) return m;
        // A command without a copy has offset and length 0 and passes both.
        if (c.offset > m.produced)
            return streamError(what, "packed stream copies from before its output start (after " +
                                         std::to_string(m.produced) + " bytes)");
        if (c.length > capacity - m.produced) return tooLong();
        m.produced += c.length;
    }
}

}  // namespace qel::validate
