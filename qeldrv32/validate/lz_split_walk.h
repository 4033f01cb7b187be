// A long LZ stream walked in pieces at once. Each command's position hangs
// on the one before it, so a single walk is a chain of dependent loads; a
// few walks over different parts of the stream overlap their chains. Walk 0
// starts at the stream's start, walk k at the k-th equal share of where the
// frame's layout says the stream ends, as if a command began there. Byte
// commands fall into step within a few commands, so once the true walk
// (continued from where walk k - 1 stopped) stands on a command boundary
// that walk k also stood on, everything walk k saw from there on is the
// true walk's, and it jumps to where walk k stopped.
//
// A piece walk judges nothing on its own: it notes its output relative to
// its start and how far each copy reaches back beyond it, and which of its
// first commands are unusual (the end command, a literal out of range):
// before the meeting point those are noise. Past its first kMarks commands
// it stops before anything unusual, or when the frame end is near. The true
// walk jumps only over commands that are not unusual, whose copies stay
// inside the true output, and only while the output stays within the
// capacity; it takes every other command itself with every check. Without a
// meeting point it goes on command by command, so the verdict is always the
// plain walk's.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "qeldrv32/validate/lz_commands.h"

namespace kelvra::qeldrv32::validate {

// A command boundary of the true walk and the output before it.
struct WalkPosition {
    std::size_t ip = 0;
    std::size_t produced = 0;
};

namespace lz_split {

using namespace lz_commands;

constexpr unsigned kPieces = 3;
// Streams whose layout leaves fewer bytes than this are walked in one piece.
constexpr std::size_t kSplitBytes = 3072;
// Boundaries a piece walk keeps for meeting the true walk.
constexpr std::size_t kMarks = 32;

struct PieceWalk {
    std::size_t ip = 0;
    std::size_t produced = 0;  // since the piece's start
    std::size_t bound = 0;     // stops at the first boundary at or past this
    std::size_t marks = 1;     // boundaries kept: the start and the first ones after it
    // How far beyond the piece's output the commands after the kept
    // boundaries copy back, at most (offset minus output before the copy).
    std::int64_t reachAfterMarks = std::numeric_limits<std::int64_t>::min();
};

struct PieceMarks {
    std::array<std::size_t, kMarks> ip;
    std::array<std::size_t, kMarks> produced;
    // Of the command after each boundary.
    std::array<std::int64_t, kMarks> reach;
    std::array<bool, kMarks> unusual;
};

// One of a piece's first commands, kept with its boundary whatever it
// holds. False, taking nothing, at the piece's bound.
template <bool kCheckRange>
inline bool markedStep(const std::uint8_t* in, const LiteralRange* range, PieceWalk& w, PieceMarks& marks) {
    if (w.ip >= w.bound) return false;
    const LzCommand c = decodeWithRow(in + w.ip);
    bool unusual = c.last;
    if constexpr (kCheckRange) unusual |= range->anyOutside(in + w.ip + c.header, c.literals);
    const std::size_t afterLiterals = w.produced + c.literals;
    marks.reach[w.marks - 1] = std::int64_t(c.offset) - std::int64_t(afterLiterals);
    marks.unusual[w.marks - 1] = unusual;
    w.ip += c.advance;
    w.produced = afterLiterals + c.length;
    marks.ip[w.marks] = w.ip;
    marks.produced[w.marks] = w.produced;
    ++w.marks;
    return true;
}

// A command past the kept boundaries. False, taking nothing, at the bound
// or before anything unusual.
template <bool kCheckRange>
inline bool plainStep(const std::uint8_t* in, const LiteralRange* range, PieceWalk& w) {
    if (w.ip >= w.bound) return false;
    const LzCommand c = decodeWithRow(in + w.ip);
    if (c.last) return false;
    if constexpr (kCheckRange) {
        if (range->anyOutside(in + w.ip + c.header, c.literals)) return false;
    }
    const std::size_t afterLiterals = w.produced + c.literals;
    w.reachAfterMarks = std::max(w.reachAfterMarks, std::int64_t(c.offset) - std::int64_t(afterLiterals));
    w.ip += c.advance;
    w.produced = afterLiterals + c.length;
    return true;
}

// Continues the true walk at `pos` into piece `w`: command by command with
// every check until it meets one of the piece's boundaries, then jumps as
// far as it may: to the piece's end, or to the next unusual command, which
// it takes itself before it looks for the next jump. Anything but Step::Go
// ends the stream's walk there.
template <bool kCheckRange>
Step joinPiece(const std::uint8_t* in, std::size_t size, std::size_t capacity, const LiteralRange* range,
               const PieceWalk& w, const PieceMarks& marks, WalkPosition& pos, LzMeasure& m) {
    for (std::size_t j = 0;;) {
        while (j < w.marks && marks.ip[j] < pos.ip) ++j;
        if (j == w.marks) return Step::Go;
        if (marks.ip[j] == pos.ip) {
            std::int64_t reach = std::numeric_limits<std::int64_t>::min();
            std::size_t to = j;
            while (to + 1 < w.marks && !marks.unusual[to]) reach = std::max(reach, marks.reach[to++]);
            const std::int64_t base = std::int64_t(pos.produced) - std::int64_t(marks.produced[j]);
            if (to + 1 == w.marks) {
                reach = std::max(reach, w.reachAfterMarks);
                const std::size_t produced = std::size_t(base) + w.produced;
                if (reach <= base && produced <= capacity) pos = {w.ip, produced};
                return Step::Go;
            }
            const std::size_t produced = std::size_t(base) + marks.produced[to];
            if (reach <= base && produced <= capacity) pos = {marks.ip[to], produced};
        }
        const Step s = exactStep<kCheckRange>(in, size, capacity, range, pos.ip, pos.produced, m);
        if (s != Step::Go) return s;
    }
}

}  // namespace kelvra::qeldrv32::validate::lz_split

// Walks the pieces of a stream whose layout says it is `likelyBytes` long
// and leaves `pos` where the true walk got to; Step::Go means the plain
// walk goes on from there (at once for a short stream).
template <bool kCheckRange>
lz_commands::Step walkSplit(const std::uint8_t* in, std::size_t size, std::size_t capacity,
                            const lz_commands::LiteralRange* range, std::size_t likelyBytes, WalkPosition& pos,
                            LzMeasure& m) {
    using namespace lz_split;
    const std::size_t roomy = size > kLongestCommand ? size - kLongestCommand : 0;
    likelyBytes = std::min(likelyBytes, roomy);
    if (likelyBytes < kSplitBytes) return Step::Go;
    std::array<PieceWalk, kPieces> walks;
    std::array<PieceMarks, kPieces> marks;
    for (unsigned k = 0; k < kPieces; ++k) {
        walks[k].ip = likelyBytes * k / kPieces;
        walks[k].bound = k + 1 < kPieces ? likelyBytes * (k + 1) / kPieces : roomy;
        marks[k].ip[0] = walks[k].ip;
        marks[k].produced[0] = 0;
    }
    // The kept boundaries first, then all pieces in step while they all
    // can go on, then each to its own end.
    for (std::size_t i = 1; i < kMarks; ++i) {
        bool any = false;
        for (unsigned k = 0; k < kPieces; ++k)
            if (walks[k].marks == i) any |= markedStep<kCheckRange>(in, range, walks[k], marks[k]);
        if (!any) break;
    }
    bool all = true;
    for (const PieceWalk& w : walks) all &= w.marks == kMarks;
    if (all) {
        // On copies in locals, which stay in registers (array elements would not).
        static_assert(kPieces == 3);
        PieceWalk a = walks[0], b = walks[1], c = walks[2];
        // Every piece steps each round (no short-circuit): the loop ends once any one stops.
        for (bool all3 = true; all3;) {
            const bool stepA = plainStep<kCheckRange>(in, range, a);
            const bool stepB = plainStep<kCheckRange>(in, range, b);
            const bool stepC = plainStep<kCheckRange>(in, range, c);
            all3 = stepA && stepB && stepC;
        }
        walks = {a, b, c};
    }
    for (PieceWalk& w : walks) {
        if (w.marks < kMarks) continue;
        PieceWalk a = w;
        while (plainStep<kCheckRange>(in, range, a)) {
        }
        w = a;
    }
    for (unsigned k = 0; k < kPieces; ++k) {
        const Step s = joinPiece<kCheckRange>(in, size, capacity, range, walks[k], marks[k], pos, m);
        if (s != Step::Go) return s;
    }
    return Step::Go;
}

}  // namespace kelvra::qeldrv32::validate
