// What the frame validator's LZ walks share beyond the command forms (which
// common/lz/lz_commands.h decodes): the literal range check and one command
// taken with every check. Internal to lz_walk.cpp and lz_split_walk.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/lz/lz_commands.h"
#include "qeldrv32/validate/stream_checks.h"

namespace kelvra::qeldrv32::validate::lz_commands {

// The command forms themselves are common/lz's.
using LzCommand = kelvra::lz::Command;
using kelvra::lz::decodeWithRow;
using kelvra::lz::kLongestCommand;
using kelvra::lz::readCommand;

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

}  // namespace kelvra::qeldrv32::validate::lz_commands
