// The LZ command forms, decoded in one place: every reader of packed streams
// (the unpacker, the decompressor module's stream scan, the frame
// validator's walks) takes a command's parameter bytes, literal count, copy
// offset and copy length from here. The format itself is described in lz.h.
//
// Writers of packed streams (the packer) build their commands with the
// encode functions further down, the inverses of the same formulas.
//
// Three shapes of the same rule, for three kinds of caller:
//   decodeForm<F>   the formulas, one per form, for loops that branch on the
//                   op byte themselves;
//   decodeAt        one command at a pointer, reading only the parameter
//                   bytes its form has (readCommand adds the length check);
//   kOpRows         the formulas as a table indexed by the op byte, for a
//                   caller that knows three bytes follow the op byte and
//                   wants no branch on the form (derived from decodeForm).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/base/byte_reader.h"

namespace kelvra::lz {

enum class Form : std::uint8_t {
    ShortCopy,   // 0xxxxxxx  op b1
    MediumCopy,  // 10xxxxxx  op b1 b2
    LongCopy,    // 110xxxxx  op b1 b2 b3
    LiteralRun,  // 111xxxxx below 0xFC: literals only
    End,         // 0xFC..0xFF: a few literals, then the stream ends
};

constexpr Form formOf(unsigned op) {
    return op < 0x80 ? Form::ShortCopy
           : op < 0xC0 ? Form::MediumCopy
           : op < 0xE0 ? Form::LongCopy
           : op < 0xFC ? Form::LiteralRun
                       : Form::End;
}

// One command: parameter bytes (the op byte included), literals, and the
// copy (offset 0 and length 0 when there is none).
struct Command {
    std::size_t header = 1;
    std::size_t literals = 0;
    std::size_t offset = 0;
    std::size_t length = 0;
    bool last = false;
    std::size_t advance = 1;  // header + literals: where the next command starts
};

// The longest command: four parameter bytes and 128 literals.
inline constexpr std::size_t kLongestCommand = 4 + 128;
// The longest copy a command makes.
inline constexpr std::size_t kLongestCopy = (0x0Cu << 6) + 0xFF + 5;

// The command of form F; b1..b3 are the bytes after the op byte (those the
// form does not have are ignored).
template <Form F>
constexpr Command decodeForm(unsigned op, unsigned b1, unsigned b2, unsigned b3) {
    Command c;
    if constexpr (F == Form::ShortCopy) {
        c = {2, op & 3u, ((op & 0x60u) << 3) + b1 + 1u, ((op >> 2) & 7u) + 3u, false};
    } else if constexpr (F == Form::MediumCopy) {
        c = {3, std::size_t(b1 >> 6), ((b1 & 0x3Fu) << 8) + b2 + 1u, (op & 0x3Fu) + 4u, false};
    } else if constexpr (F == Form::LongCopy) {
        c = {4, op & 3u, ((op & 0x10u) << 12) + (b1 << 8) + b2 + 1u, ((op & 0x0Cu) << 6) + b3 + 5u, false};
    } else if constexpr (F == Form::LiteralRun) {
        c = {1, ((op & 0x1Fu) << 2) + 4u, 0, 0, false};
    } else {
        c = {1, op & 3u, 0, 0, true};
    }
    c.advance = c.header + c.literals;
    return c;
}

constexpr Command decodeCommand(unsigned op, unsigned b1, unsigned b2, unsigned b3) {
    switch (formOf(op)) {
    case Form::ShortCopy: return decodeForm<Form::ShortCopy>(op, b1, b2, b3);
    case Form::MediumCopy: return decodeForm<Form::MediumCopy>(op, b1, b2, b3);
    case Form::LongCopy: return decodeForm<Form::LongCopy>(op, b1, b2, b3);
    case Form::LiteralRun: return decodeForm<Form::LiteralRun>(op, b1, b2, b3);
    case Form::End: break;
    }
    return decodeForm<Form::End>(op, b1, b2, b3);
}

// Parameter bytes of the command whose op byte is `op`.
constexpr std::size_t headerSize(unsigned op) { return decodeCommand(op, 0, 0, 0).header; }

// The command at `in`, reading only its own parameter bytes (the caller
// knows they are there).
inline Command decodeAt(const std::uint8_t* in) {
    const unsigned op = in[0];
    switch (formOf(op)) {
    case Form::ShortCopy: return decodeForm<Form::ShortCopy>(op, in[1], 0, 0);
    case Form::MediumCopy: return decodeForm<Form::MediumCopy>(op, in[1], in[2], 0);
    case Form::LongCopy: return decodeForm<Form::LongCopy>(op, in[1], in[2], in[3]);
    case Form::LiteralRun: return decodeForm<Form::LiteralRun>(op, 0, 0, 0);
    case Form::End: break;
    }
    return decodeForm<Form::End>(op, 0, 0, 0);
}

// The command at `in` with `left` (>= 1) bytes there; nothing when its
// parameter bytes pass the end.
inline std::optional<Command> readCommand(const std::uint8_t* in, std::size_t left) {
    if (left < headerSize(in[0])) return std::nullopt;
    return decodeAt(in);
}

// A command as arithmetic on its op byte's row, given the three bytes after
// it read as one big-endian word w = op b1 b2 b3:
//   advance  = advanceBase + ((w >> 22) & literalMask)      (b1 >> 6)
//   offset   = offsetBase + ((w >> offsetShift) & offsetMask)
//   length   = lengthBase + (w & lengthMask)                 (b3)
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

// Each row read off decodeCommand: the value with zero parameter bytes, and
// how each parameter byte moves it.
constexpr std::array<OpRow, 256> makeOpRows() {
    std::array<OpRow, 256> rows{};
    for (unsigned op = 0; op < 256; ++op) {
        const Command base = decodeCommand(op, 0, 0, 0);
        const std::size_t byOffset1 = decodeCommand(op, 0xFF, 0, 0).offset - base.offset;
        const std::size_t byOffset2 = decodeCommand(op, 0, 0xFF, 0).offset - base.offset;
        OpRow& r = rows[op];
        r.header = std::uint8_t(base.header);
        r.last = base.last;
        r.literalBase = std::uint8_t(base.literals);
        r.literalMask = std::uint8_t(decodeCommand(op, 0xFF, 0, 0).literals - base.literals);
        r.advanceBase = std::uint8_t(base.advance);
        r.offsetBase = std::uint32_t(base.offset);
        // A form whose offset takes b2 takes b1 above it: the word's middle 16 bits.
        r.offsetShift = byOffset2 ? 8 : byOffset1 ? 16 : 0;
        r.offsetMask = std::uint16_t(byOffset2 ? byOffset1 + byOffset2 : byOffset1);
        r.lengthBase = std::uint16_t(base.length);
        r.lengthMask = std::uint8_t(decodeCommand(op, 0, 0, 0xFF).length - base.length);
    }
    return rows;
}

inline constexpr std::array<OpRow, 256> kOpRows = makeOpRows();

constexpr Command decodeWithRow(const OpRow& r, std::uint32_t w) {
    const std::size_t literalBits = (w >> 22) & r.literalMask;
    return {r.header, r.literalBase + literalBits, r.offsetBase + ((w >> r.offsetShift) & r.offsetMask),
            r.lengthBase + (w & r.lengthMask), r.last, r.advanceBase + literalBits};
}

// The command at `in`, whose three following bytes may be read.
inline Command decodeWithRow(const std::uint8_t* in) {
    const std::uint32_t w = kelvra::loadUint32BE(in);
    return decodeWithRow(kOpRows[w >> 24], w);
}

// Encoding: the inverse of decodeForm, for writers of packed streams.
// What each copy form can carry, read off its formulas.
struct CopyReach {
    std::size_t header = 0;
    std::size_t minLength = 0;
    std::size_t maxLength = 0;
    std::size_t maxOffset = 0;
};

template <Form F>
constexpr CopyReach reachOf(unsigned firstOp, unsigned lastOp) {
    const Command least = decodeForm<F>(firstOp, 0, 0, 0);
    const Command most = decodeForm<F>(lastOp, 0xFF, 0xFF, 0xFF);
    return {most.header, least.length, most.length, most.offset};
}

inline constexpr CopyReach kShortCopyReach = reachOf<Form::ShortCopy>(0x00, 0x7F);
inline constexpr CopyReach kMediumCopyReach = reachOf<Form::MediumCopy>(0x80, 0xBF);
inline constexpr CopyReach kLongCopyReach = reachOf<Form::LongCopy>(0xC0, 0xDF);
// The literals a copy command carries, and the most a run command carries.
inline constexpr std::size_t kMaxCopyLiterals = 3;
inline constexpr std::size_t kMaxRunLiterals = decodeForm<Form::LiteralRun>(0xFB, 0, 0, 0).literals;

// The shortest copy form that carries `length` bytes from `offset` back
// (length within kLongCopyReach.maxLength, offset within its maxOffset).
constexpr Form copyFormFor(std::size_t length, std::size_t offset) {
    if (length <= kShortCopyReach.maxLength && offset <= kShortCopyReach.maxOffset) return Form::ShortCopy;
    if (length <= kMediumCopyReach.maxLength && offset <= kMediumCopyReach.maxOffset) return Form::MediumCopy;
    return Form::LongCopy;
}

// Writes the copy command (op byte and parameter bytes) for `literals`
// (0-3) literals, then a copy of `length` bytes from `offset` back, in the
// shortest form that carries it; returns the bytes written (2 to 4).
constexpr std::size_t encodeCopy(std::uint8_t* out, std::size_t literals, std::size_t offset,
                                 std::size_t length) {
    const std::size_t o = offset - 1;
    switch (copyFormFor(length, offset)) {
    case Form::ShortCopy:
        out[0] = std::uint8_t(((o >> 3) & 0x60u) | ((length - 3) << 2) | literals);
        out[1] = std::uint8_t(o & 0xFFu);
        return 2;
    case Form::MediumCopy:
        out[0] = std::uint8_t(0x80u | (length - 4));
        out[1] = std::uint8_t((literals << 6) | ((o >> 8) & 0x3Fu));
        out[2] = std::uint8_t(o & 0xFFu);
        return 3;
    default: {
        const std::size_t l = length - 5;
        out[0] = std::uint8_t(0xC0u | ((o >> 12) & 0x10u) | ((l >> 6) & 0x0Cu) | literals);
        out[1] = std::uint8_t((o >> 8) & 0xFFu);
        out[2] = std::uint8_t(o & 0xFFu);
        out[3] = std::uint8_t(l & 0xFFu);
        return 4;
    }
    }
}

// The op byte of a run of `literals` literals (a multiple of 4, 4 to
// kMaxRunLiterals).
constexpr std::uint8_t encodeLiteralRun(std::size_t literals) { return std::uint8_t(0xE0u | ((literals - 4) >> 2)); }

// The op byte of the end command carrying `literals` (0-3) last literals.
constexpr std::uint8_t encodeEnd(std::size_t literals) { return std::uint8_t(0xFCu | literals); }

namespace detail {

// The table agrees with the formulas for every op byte and a spread of
// parameter bytes: a change to one rule that the derivation above does not
// follow stops the build here.
constexpr bool rowsMatchFormulas() {
    for (unsigned op = 0; op < 256; ++op)
        for (unsigned b1 : {0x00u, 0x3Fu, 0x40u, 0xC5u, 0xFFu})
            for (unsigned b2 : {0x00u, 0xA5u, 0xFFu})
                for (unsigned b3 : {0x00u, 0xFFu}) {
                    const Command a = decodeCommand(op, b1, b2, b3);
                    const Command b = decodeWithRow(kOpRows[op], (op << 24) | (b1 << 16) | (b2 << 8) | b3);
                    if (a.header != b.header || a.literals != b.literals || a.offset != b.offset ||
                        a.length != b.length || a.last != b.last || a.advance != b.advance)
                        return false;
                }
    return true;
}
static_assert(rowsMatchFormulas());

// Encoding and decoding agree on every form's edges: a change to one side
// that the other does not follow stops the build here.
constexpr bool encodeMatchesDecode() {
    constexpr std::size_t lengths[] = {3, 4, 5, 10, 11, 66, 67, 68, 255, 1027, 1028};
    constexpr std::size_t offsets[] = {1, 2, 255, 256, 1024, 1025, 16383, 16384, 16385, 65536, 131071, 131072};
    for (std::size_t lit = 0; lit <= kMaxCopyLiterals; ++lit)
        for (std::size_t length : lengths)
            for (std::size_t offset : offsets) {
                const Form f = copyFormFor(length, offset);
                const CopyReach r = f == Form::ShortCopy    ? kShortCopyReach
                                    : f == Form::MediumCopy ? kMediumCopyReach
                                                            : kLongCopyReach;
                if (length < r.minLength) continue;  // too short for the form this distance needs
                std::uint8_t b[4] = {};
                const std::size_t n = encodeCopy(b, lit, offset, length);
                const Command c = decodeCommand(b[0], b[1], b[2], b[3]);
                if (formOf(b[0]) != f || n != c.header || c.literals != lit || c.offset != offset ||
                    c.length != length || c.last)
                    return false;
            }
    for (std::size_t lit = 4; lit <= kMaxRunLiterals; lit += 4) {
        const Command c = decodeCommand(encodeLiteralRun(lit), 0, 0, 0);
        if (formOf(encodeLiteralRun(lit)) != Form::LiteralRun || c.literals != lit || c.length) return false;
    }
    for (std::size_t lit = 0; lit <= kMaxCopyLiterals; ++lit) {
        const Command c = decodeCommand(encodeEnd(lit), 0, 0, 0);
        if (!c.last || c.literals != lit) return false;
    }
    return true;
}
static_assert(encodeMatchesDecode());
static_assert(kLongCopyReach.maxLength == kLongestCopy);

}  // namespace kelvra::lz::detail

}  // namespace kelvra::lz
