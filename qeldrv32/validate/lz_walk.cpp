// Walking an LZ-packed stream for the frame validator without unpacking it.
// Commands are decoded through a table indexed by the op byte, so that the
// four command forms cost the same few loads and no branch on the form; the
// last bytes of a stream go through the plain decoding, which never reads a
// parameter byte past the frame.
#include <array>
#include <optional>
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

// Decodes the command at in[0]; `left` (>= 1) bytes remain. Nothing when
// its parameter bytes pass the end.
std::optional<LzCommand> readCommand(const std::uint8_t* in, std::size_t left) {
    const unsigned op = in[0];
    if (op < 0x80) {
        if (left < 2) return std::nullopt;
        return LzCommand{2, op & 3u, ((op & 0x60u) << 3) + in[1] + 1u, ((op >> 2) & 7u) + 3u, false};
    }
    if (op < 0xC0) {
        if (left < 3) return std::nullopt;
        return LzCommand{3, std::size_t(in[1] >> 6), ((in[1] & 0x3Fu) << 8) + in[2] + 1u, (op & 0x3Fu) + 4u, false};
    }
    if (op < 0xE0) {
        if (left < 4) return std::nullopt;
        return LzCommand{4, op & 3u, ((op & 0x10u) << 12) + (unsigned(in[1]) << 8) + in[2] + 1u,
                         ((op & 0x0Cu) << 6) + in[3] + 5u, false};
    }
    if (op < 0xFC) return LzCommand{1, ((op & 0x1Fu) << 2) + 4u, 0, 0, false};
    return LzCommand{1, op & 3u, 0, 0, true};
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
std::size_t firstOutside(const std::uint8_t* p, std::size_t size, unsigned low, unsigned high) {
    if (low > high) return 0;  // an empty range (no table entries) refuses every byte
    const unsigned span = high - low;
    for (std::size_t i = 0; i < size; ++i)
        if (unsigned(p[i]) - low > span) return i;
    return size;
}

// The literal check, shaped for the common command of at most four
// literals: a branch-free test of four bytes through a per-stream table,
// and the exact search only once a byte is out of range.
class LiteralRange {
public:
    LiteralRange(unsigned low, unsigned high) : m_low(low), m_high(high) {
        for (unsigned v = 0; v < 256; ++v) m_outside[v] = v < low || v > high;
    }

    // Whether any of `count` literals at `p` lies outside the range;
    // `readable` bytes may be read there.
    bool anyOutside(const std::uint8_t* p, std::size_t count, std::size_t readable) const {
        if (count <= 4 && readable >= 4)
            return ((m_outside[p[0]] | m_outside[p[1]] << 1 | m_outside[p[2]] << 2 | m_outside[p[3]] << 3) &
                    ((1u << count) - 1)) != 0;
        return firstOutside(p, count, m_low, m_high) < count;
    }

    void record(const std::uint8_t* p, std::size_t count, std::size_t position, LzMeasure& m) const {
        const std::size_t at = firstOutside(p, count, m_low, m_high);
        m.outOfRange = true;
        m.badPosition = position + at;
        m.badValue = p[at];
    }

private:
    unsigned m_low;
    unsigned m_high;
    std::array<std::uint8_t, 256> m_outside{};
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
        if (range->anyOutside(in + ip, c.literals, size - ip) && !m.outOfRange)
            range->record(in + ip, c.literals, produced, m);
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

// The longest command: four header bytes and 128 literals.
constexpr std::size_t kLongestCommand = 4 + 128;

// Walks a stream command by command. Far from the end of the frame no
// command can run past it, so the loop only asks one question per command:
// is anything unusual here (the end command, output past the capacity, a
// copy from before the start, a literal out of range)? Only then is the
// command taken again with every check, in order, by exactStep.
template <bool kCheckRange>
kelvra::Result<LzMeasure> walkCommands(const std::uint8_t* in, std::size_t size, std::size_t capacity,
                                       const std::string& what, const LiteralRange* range) {
    LzMeasure m;
    std::size_t produced = 0;
    std::size_t ip = 0;
    const std::size_t roomy = size > kLongestCommand ? size - kLongestCommand : 0;
    for (;;) {
        Step s = Step::Go;
        if (ip < roomy) {
            const LzCommand c = decodeWithRow(in + ip);
            const std::size_t literalsAt = ip + c.header;
            const std::size_t afterLiterals = produced + c.literals;
            bool unusual = c.last | (c.offset > afterLiterals) | (afterLiterals + c.length > capacity);
            if constexpr (kCheckRange) unusual |= range->anyOutside(in + literalsAt, c.literals, size - literalsAt);
            if (!unusual) {
                ip = literalsAt + c.literals;
                produced = afterLiterals + c.length;
                continue;
            }
        }
        s = exactStep<kCheckRange>(in, size, capacity, range, ip, produced, m);
        if (s == Step::Go) continue;
        switch (s) {
        case Step::Last:
            m.produced = produced;
            return m;
        case Step::TooLong:
            return streamError(what, "packed stream unpacks to more than " + std::to_string(capacity) + " bytes");
        case Step::CopiesBefore:
            return streamError(what, "packed stream copies from before its output start (after " +
                                         std::to_string(produced) + " bytes)");
        case Step::Unended:
        case Step::Go:
            break;
        }
        return streamError(what, "packed stream runs past the frame end without its end command");
    }
}

}  // namespace

kelvra::Result<LzMeasure> measureLzStream(FrameBytes frame, std::uint64_t start, std::size_t capacity,
                                          const std::string& what, unsigned low, unsigned high) {
    if (start >= frame.size)
        return streamError(what, "packed stream at offset " + std::to_string(start) + " lies outside the " +
                                     std::to_string(frame.size) + "-byte frame");
    const std::uint8_t* in = frame.data + start;
    const std::size_t size = frame.size - start;
    if (low == 0 && high >= 255) return walkCommands<false>(in, size, capacity, what, nullptr);
    const LiteralRange range(low, high);
    return walkCommands<true>(in, size, capacity, what, &range);
}

}  // namespace qel::validate
