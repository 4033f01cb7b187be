// The LZ command forms as the frame validator's walks read them: the plain
// decoding that never reads a parameter byte past the frame, the same as
// table-driven arithmetic for a caller that knows three more bytes are
// there, the literal range check, and one command taken with every check.
// Internal to lz_walk.cpp and lz_split_walk.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/base/byte_reader.h"
#include "qeldrv32/validate/stream_checks.h"

namespace qel::validate::lz_commands {

// One command: parameter bytes, literals, and the copy (offset 0 and length
// 0 when there is none).
struct LzCommand {
    std::size_t header = 1;
    std::size_t literals = 0;
    std::size_t offset = 0;
    std::size_t length = 0;
    bool last = false;
    std::size_t advance = 1;  // header + literals
};

// Decodes the command at in[0]; `left` (>= 1) bytes remain. Nothing when
// its parameter bytes pass the end.
inline std::optional<LzCommand> readCommand(const std::uint8_t* in, std::size_t left) {
    const unsigned op = in[0];
    LzCommand c;
    if (op < 0x80) {
        if (left < 2) return std::nullopt;
        c = {2, op & 3u, ((op & 0x60u) << 3) + in[1] + 1u, ((op >> 2) & 7u) + 3u, false};
    } else if (op < 0xC0) {
        if (left < 3) return std::nullopt;
        c = {3, std::size_t(in[1] >> 6), ((in[1] & 0x3Fu) << 8) + in[2] + 1u, (op & 0x3Fu) + 4u, false};
    } else if (op < 0xE0) {
        if (left < 4) return std::nullopt;
        c = {4, op & 3u, ((op & 0x10u) << 12) + (unsigned(in[1]) << 8) + in[2] + 1u, ((op & 0x0Cu) << 6) + in[3] + 5u,
             false};
    } else if (op < 0xFC) {
        c = {1, ((op & 0x1Fu) << 2) + 4u, 0, 0, false};
    } else {
        c = {1, op & 3u, 0, 0, true};
    }
    c.advance = c.header + c.literals;
    return c;
}

// readCommand as arithmetic on the op byte's row, given the three bytes
// after it (whether the command uses them or not), read as one big-endian
// word w = op b1 b2 b3:
//   advance  = header + literalBase + ((w >> 22) & literalMask)   (b1 >> 6)
//   offset   = offsetBase + ((w >> offsetShift) & offsetMask)
//   length   = lengthBase + (w & lengthMask)                       (b3)
// The advance is kept whole because the next command's position hangs on it.
struct OpRow {
    std::uint32_t offsetBase = 0;
    std::uint16_t offsetMask = 0;
    std::uint16_t lengthBase = 0;
    std::uint8_t offsetShift = 0;
    std::uint8_t literalBase = 0;
    std::uint8_t literalMask = 0;
    std::uint8_t lengthMask = 0;
    std::uint8_t advanceBase = 1;
    std::uint8_t header = 1;
    bool last = false;
};

constexpr std::array<OpRow, 256> makeOpRows() {
    std::array<OpRow, 256> rows{};
    for (unsigned op = 0; op < 256; ++op) {
        OpRow& r = rows[op];
        if (op < 0x80) {
            r = {((op & 0x60u) << 3) + 1u, 0xFF, std::uint16_t(((op >> 2) & 7u) + 3u), 16, std::uint8_t(op & 3u), 0, 0,
                 0, 2, false};
        } else if (op < 0xC0) {
            r = {1, 0x3FFF, std::uint16_t((op & 0x3Fu) + 4u), 8, 0, 3, 0, 0, 3, false};
        } else if (op < 0xE0) {
            r = {((op & 0x10u) << 12) + 1u, 0xFFFF, std::uint16_t(((op & 0x0Cu) << 6) + 5u), 8, std::uint8_t(op & 3u),
                 0, 0xFF, 0, 4, false};
        } else if (op < 0xFC) {
            r = {0, 0, 0, 0, std::uint8_t(((op & 0x1Fu) << 2) + 4u), 0, 0, 0, 1, false};
        } else {
            r = {0, 0, 0, 0, std::uint8_t(op & 3u), 0, 0, 0, 1, true};
        }
        r.advanceBase = std::uint8_t(r.header + r.literalBase);
    }
    return rows;
}

inline constexpr std::array<OpRow, 256> kOpRows = makeOpRows();

// The command at `in`, whose three following bytes may be read.
inline LzCommand decodeWithRow(const std::uint8_t* in) {
    const std::uint32_t w = kelvra::loadUint32BE(in);
    const OpRow& r = kOpRows[w >> 24];
    const std::size_t literalBits = (w >> 22) & r.literalMask;
    return {r.header, r.literalBase + literalBits, r.offsetBase + ((w >> r.offsetShift) & r.offsetMask),
            r.lengthBase + (w & r.lengthMask), r.last, r.advanceBase + literalBits};
}

// Index of the first byte outside low..high, or size when there is none.
inline std::size_t firstOutside(const std::uint8_t* p, std::size_t size, unsigned low, unsigned high) {
    if (low > high) return 0;  // an empty range (no table entries) refuses every byte
    const unsigned span = high - low;
    for (std::size_t i = 0; i < size; ++i)
        if (unsigned(p[i]) - low > span) return i;
    return size;
}

// The literal check, shaped for commands of at most 16 literals (all but
// the longest literal runs): 16 bytes tested at once, no branch, and the
// exact search only once a byte is out of range.
class LiteralRange {
public:
    // Bytes a caller of anyOutside must leave readable at `p`.
    static constexpr std::size_t kReadable = 16;
    // For n literals, the bits of the bytes after them among kReadable.
    static constexpr std::array<std::uint16_t, kReadable + 1> kBeyond = [] {
        std::array<std::uint16_t, kReadable + 1> masks{};
        for (std::size_t n = 0; n <= kReadable; ++n) masks[n] = static_cast<std::uint16_t>(0xFFFFu << n);
        return masks;
    }();

    LiteralRange(unsigned low, unsigned high) : m_low(low), m_high(high) {
#if defined(__SSE2__)
        // An empty range refuses every byte: low 255 and high 0 do that.
        m_lowBytes = _mm_set1_epi8(static_cast<char>(low > high ? 255 : low));
        m_highBytes = _mm_set1_epi8(static_cast<char>(low > high ? 0 : high));
#else
        for (unsigned v = 0; v < 256; ++v) m_outside[v] = v < low || v > high;
#endif
    }

    // Whether any of `count` literals at `p` lies outside the range, with
    // kReadable bytes readable at `p`.
    bool anyOutside(const std::uint8_t* p, std::size_t count) const {
        if (count > kReadable) [[unlikely]]
            return firstOutside(p, count, m_low, m_high) < count;
#if defined(__SSE2__)
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i outside = _mm_or_si128(_mm_subs_epu8(v, m_highBytes), _mm_subs_epu8(m_lowBytes, v));
        const unsigned inside = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())));
        // The bytes past the literals count as inside.
        return (inside | kBeyond[count]) != 0xFFFF;
#else
        unsigned any = 0;
        for (std::size_t i = 0; i < count; ++i) any |= m_outside[p[i]];
        return any != 0;
#endif
    }

    // Notes the first of `count` literals at `p` outside the range, if
    // any; `position` is the first one's place in the output.
    void noteOutside(const std::uint8_t* p, std::size_t count, std::size_t position, LzMeasure& m) const {
        const std::size_t at = firstOutside(p, count, m_low, m_high);
        if (at == count) return;
        m.outOfRange = true;
        m.badPosition = position + at;
        m.badValue = p[at];
    }

private:
    unsigned m_low;
    unsigned m_high;
#if defined(__SSE2__)
    __m128i m_lowBytes;
    __m128i m_highBytes;
#else
    std::array<std::uint8_t, 256> m_outside{};
#endif
};

enum class Step : std::uint8_t { Go, Last, Unended, TooLong, CopiesBefore };

// One command with every check, on the caller's locals (inlined, they stay
// in registers: a counter living in the result would go through memory on
// every command).
template <bool kCheckRange>
inline Step exactStep(const std::uint8_t* in, std::size_t size, std::size_t capacity, const LiteralRange* range,
                      std::size_t& ip, std::size_t& produced, LzMeasure& m) {
    LzCommand c;
    if (size - ip >= 4) {
        c = decodeWithRow(in + ip);
    } else if (ip >= size) {
        return Step::Unended;
    } else if (auto slow = readCommand(in + ip, size - ip)) {
        c = *slow;
    } else {
        return Step::Unended;
    }
    ip += c.header;
    if (c.literals > size - ip) return Step::Unended;
    if (c.literals > capacity - produced) return Step::TooLong;
    if constexpr (kCheckRange) {
        if (!m.outOfRange) range->noteOutside(in + ip, c.literals, produced, m);
    }
    ip += c.literals;
    produced += c.literals;
    if (c.last) return Step::Last;
    // A command without a copy has offset and length 0 and passes both.
    if (c.offset > produced) return Step::CopiesBefore;
    if (c.length > capacity - produced) return Step::TooLong;
    produced += c.length;
    return Step::Go;
}

// The longest command, four header bytes and 128 literals: a command that
// starts this far from the end can be decoded and its literals tested
// without a bounds check.
constexpr std::size_t kLongestCommand = 4 + 128;

}  // namespace qel::validate::lz_commands
