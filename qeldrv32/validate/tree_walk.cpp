// Walking a prefix-coded symbol stream for the frame validator. The walk
// counts symbols up to the end code exactly as a bit-by-bit walk from the
// root would, with the same refusals, but a table built per stream takes
// kWindowBits bits at a time: each window gives how many whole codes it
// holds and the bits they take, or, for a code longer than the window, the
// inner node where a bit-by-bit walk goes on. A tree whose inner nodes loop
// without output shows up as a walk that runs out of frame.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "qeldrv32/core/prefix_tree.h"
#include "qeldrv32/validate/stream_checks.h"

namespace kelvra::qeldrv32::validate {

namespace {

constexpr unsigned kCodeLimit = 128;
constexpr int kWindowBits = 11;
constexpr std::size_t kWindowCount = std::size_t(1) << kWindowBits;
// Whole windows that the 57 bits a refill leaves in hand always cover.
constexpr int kWindowsPerRefill = 57 / kWindowBits;

// Trees reach the walk with their pairs checked: every child is a symbol,
// the end code or an inner node, never above the root.
using Tree = core::PrefixTree;

enum class WindowKind : std::uint8_t { Codes, End, Long };

// What the walk does with one window from the root: `symbols` whole symbol
// codes taking `bits` bits (the end code's bits included for End); for Long
// the first code outruns the window and the walk goes on from `node`.
struct Window {
    std::uint8_t symbols = 0;
    std::uint8_t bits = 0;
    WindowKind kind = WindowKind::Codes;
    std::uint8_t node = 0;
};

// A window as one word: bits taken in bits 0-7, kind in 8-15, node in
// 16-23, symbols in 32-39. "One more code of L bits" is then one addition
// (counts and bit lengths stay below 256, so no field carries into the
// next), and a walk that keeps its bit position in the low half of a word
// and its symbol count in the high half takes a plain window with one
// addition too.
constexpr int kKindShift = 8;
constexpr int kNodeShift = 16;
constexpr int kSymbolsShift = 32;
constexpr std::uint64_t kKindMask = std::uint64_t(0xFF) << kKindShift;

constexpr std::uint64_t packed(Window w) {
    return std::uint64_t(w.bits) | std::uint64_t(w.kind) << kKindShift | std::uint64_t(w.node) << kNodeShift |
           std::uint64_t(w.symbols) << kSymbolsShift;
}

class WindowTable {
public:
    Window operator[](std::size_t v) const {
        const std::uint64_t w = m_words[v];
        return {static_cast<std::uint8_t>(w >> kSymbolsShift), static_cast<std::uint8_t>(w),
                static_cast<WindowKind>(static_cast<std::uint8_t>(w >> kKindShift)),
                static_cast<std::uint8_t>(w >> kNodeShift)};
    }
    std::uint64_t word(std::size_t v) const { return m_words[v]; }
    std::uint64_t* words() { return m_words.data(); }

private:
    std::array<std::uint64_t, kWindowCount> m_words;
};
using FirstTable = core::FirstCodeTable<kWindowBits>;

// Builds the table in time linear in its size: the codes in a window are its
// first code and then the codes of the shorter window behind it, so windows
// of every width from 0 to kWindowBits bits are worked out shortest first,
// the r-bit window u of the narrower ones kept at index (1 << r) | u. All
// r-bit windows whose first code is the same leaf of length L form one run,
// the whole (r - L)-bit level plus that code, so each leaf costs one pass
// over a run instead of a lookup per window. Every entry is written before
// it is read, so nothing is cleared first.
class TableBuilder {
public:
    TableBuilder(const Tree& tree, FirstTable& first) : m_tree(tree), m_first(first) {}

    void build(WindowTable& table) {
        core::fillFirstCodes<kWindowBits>(m_tree, m_first);
        m_part[1] = packed(Window{});
        for (unsigned r = 1; r <= kWindowBits; ++r) {
            std::uint64_t* out = r < kWindowBits ? &m_part[std::size_t(1) << r] : table.words();
            const std::uint32_t count = std::uint32_t(1) << r;
            for (std::uint32_t u = 0; u < count;) {
                const core::FirstCode& f = m_first[u << (kWindowBits - r)];
                if (f.kind == core::Leaf::Inner || f.length > r) {
                    // The first code outruns the window: no whole code, or
                    // for a full window the inner node to go on from.
                    out[u++] = r < kWindowBits ? packed(Window{})
                                               : packed(Window{0, kWindowBits, WindowKind::Long, f.code});
                    continue;
                }
                const unsigned rest = r - f.length;
                const std::uint32_t run = std::uint32_t(1) << rest;
                if (f.kind == core::Leaf::End) {
                    std::fill_n(out + u, run, packed(Window{0, f.length, WindowKind::End, 0}));
                } else {
                    const std::uint64_t* behind = &m_part[run];
                    const std::uint64_t one = packed(Window{1, f.length, WindowKind::Codes, 0});
                    for (std::uint32_t j = 0; j < run; ++j) out[u + j] = behind[j] + one;
                }
                u += run;
            }
        }
    }

private:
    const Tree& m_tree;
    FirstTable& m_first;
    std::array<std::uint64_t, kWindowCount> m_part;
};

// Where a walk stands: bits in hand at the top of `buf` (below them zeros or
// the same later bits), the next byte to load, symbols so far.
struct WalkState {
    const std::uint8_t* next = nullptr;
    std::uint64_t buf = 0;
    int avail = 0;
    std::size_t symbols = 0;
};

// The fast refill, for a caller that made sure 8 bytes are there; on plain
// locals, which stay in registers once this is inlined. Leaves at least 57
// bits in hand.
inline void refillEight(const std::uint8_t*& next, std::uint64_t& buf, int& avail) {
    std::uint64_t loaded;
    std::memcpy(&loaded, next, 8);
    loaded = __builtin_bswap64(loaded);
    const int take = (63 - avail) >> 3;
    buf |= loaded >> avail;
    next += take;
    avail += take * 8;
}

// Brings at least 57 bits in hand, or every bit left; never loads a byte at
// or past `end`.
inline void refill(WalkState& s, const std::uint8_t* end) {
    if (end - s.next >= 8) {
        refillEight(s.next, s.buf, s.avail);
        return;
    }
    while (s.avail <= 56 && s.next < end) {
        s.buf |= std::uint64_t(*s.next++) << (56 - s.avail);
        s.avail += 8;
    }
}

// A window boundary of a piece walk started mid-stream, and its symbols
// since that start.
struct Mark {
    std::uint64_t position;
    std::size_t symbols;
};

class Walk {
public:
    Walk(const Tree& tree, const std::uint8_t* bits, const std::uint8_t* end, std::size_t expected,
         const std::string& what)
        : m_tree(tree), m_bits(bits), m_end(end), m_expected(expected), m_what(what) {}

    // `likelyBytes` guesses the stream's length; the walk is split into
    // kPieces pieces of it when they all lie well inside the frame.
    kelvra::Status run(const WindowTable& table, const FirstTable& first, std::uint64_t likelyBytes) {
        const std::uint64_t size = static_cast<std::uint64_t>(m_end - m_bits);
        const std::uint64_t likely = std::min(likelyBytes, size);
        if (likely < kPieces * kPieceBytes || size - likely * (kPieces - 1) / kPieces < kPieceBytes ||
            size > kLargestSplitBytes)
            return runFrom(table, 0, 0);
        return runPieces(table, first, static_cast<std::size_t>(likely));
    }

    std::size_t symbols() const { return m_symbols; }

private:
    static constexpr std::size_t kRunToEnd = ~std::size_t(0);
    static constexpr unsigned kPieces = 3;
    // The least a piece may hold; shorter streams are walked in one.
    static constexpr std::size_t kPieceBytes = 512;
    // Piece walks keep their bit position in 32 bits.
    static constexpr std::size_t kLargestSplitBytes = std::size_t(1) << 28;
    // Windows of each piece kept for meeting the walk that comes before it.
    static constexpr std::size_t kMarks = 64;

    struct Outcome {
        kelvra::Status status;
        bool ended;
    };

    std::uint64_t positionOf(const std::uint8_t* next, int avail) const {
        return std::uint64_t(next - m_bits) * 8 - avail;
    }

    // Positions handed here lie inside the bits or just at their end.
    WalkState stateAt(std::uint64_t position, std::size_t symbols) const {
        WalkState s{m_bits + position / 8, 0, 0, symbols};
        refill(s, m_end);
        s.buf <<= position % 8;
        s.avail -= static_cast<int>(position % 8);
        return s;
    }

    // The plain walk from a code boundary. The hot loop keeps the walk in
    // locals (a WalkState whose address is taken would live in memory); the
    // rare long codes and the last few bytes of the frame go bit by bit.
    kelvra::Status runFrom(const WindowTable& table, std::uint64_t position, std::size_t symbolsSoFar) {
        const WalkState start = stateAt(position, symbolsSoFar);
        const std::uint8_t* next = start.next;
        const std::uint8_t* const end = m_end;
        const std::size_t expected = m_expected;
        std::uint64_t buf = start.buf;
        int avail = start.avail;
        std::size_t symbols = start.symbols;
        if (symbols > expected) return tooMany();
        for (;;) {
            if (avail < kWindowBits) {
                if (end - next < 8) {
                    WalkState s{next, buf, avail, symbols};
                    return walkCodes(s, kRunToEnd, m_tree.root()).status;
                }
                refillEight(next, buf, avail);
            }
            const Window w = table[buf >> (64 - kWindowBits)];
            buf <<= w.bits;
            avail -= w.bits;
            symbols += w.symbols;
            if (symbols > expected) return tooMany();
            if (w.kind == WindowKind::Codes) continue;
            if (w.kind == WindowKind::End) return ended(symbols);
            WalkState s{next, buf, avail, symbols};
            if (Outcome o = walkCodes(s, 1, w.node); o.ended) return o.status;
            next = s.next;
            buf = s.buf;
            avail = s.avail;
            symbols = s.symbols;
        }
    }

    // Where a piece walk stands (as a WalkState), its window boundaries kept
    // so far, and where it stops: at the first boundary at or past `stopBit`.
    struct Piece : WalkState {  // symbols count from the piece's start
        std::uint64_t stopBit = 0;
        bool going = true;
        std::size_t markCount = 0;
        std::array<Mark, kMarks> marks;
    };

    // One window of a piece with every case: false once it stops, at its
    // stop bit, the end code, a long code that does not end in a symbol, or
    // near the frame end.
    bool pieceStep(const WindowTable& table, Piece& p) const {
        if (positionOf(p.next, p.avail) >= p.stopBit) return false;
        if (p.avail < kWindowBits) {
            if (m_end - p.next < 8) return false;
            refillEight(p.next, p.buf, p.avail);
        }
        const Window w = table[p.buf >> (64 - kWindowBits)];
        if (w.kind == WindowKind::Codes) {
            p.buf <<= w.bits;
            p.avail -= w.bits;
            p.symbols += w.symbols;
            return true;
        }
        if (w.kind == WindowKind::End) return false;
        WalkState s{p.next, p.buf << kWindowBits, p.avail - kWindowBits, p.symbols};
        if (!finishCode(s, w.node)) return false;
        static_cast<WalkState&>(p) = s;
        return true;
    }

    // The bits at `position` on top of a word; 8 bytes must be there.
    std::uint64_t bitsAt(std::uint64_t position) const {
        std::uint64_t w;
        std::memcpy(&w, m_bits + position / 8, 8);
        return __builtin_bswap64(w) << (position % 8);
    }

    // All pieces in step, kWindowsPerRefill windows each per load, while
    // every piece stands in plain windows and below its stop. A piece is
    // one word here: bit position in the low half, symbols in the high
    // half, so that a window is one addition (see packed()).
    void plainWindows(const WindowTable& table, std::array<Piece, kPieces>& pieces) const {
        static_assert(kPieces == 3);
        // Stops for the loads: 8 bytes must be there, and a piece checks its
        // stop bit before each load, passing it by less than one load.
        std::array<std::uint64_t, kPieces> stops;
        std::array<std::uint64_t, kPieces> words;
        const std::uint64_t loadable = std::uint64_t(m_end - m_bits - 8) * 8;
        for (unsigned k = 0; k < kPieces; ++k) {
            stops[k] = std::min(pieces[k].stopBit, loadable);
            words[k] = positionOf(pieces[k].next, pieces[k].avail) | std::uint64_t(pieces[k].symbols) << kSymbolsShift;
        }
        std::uint64_t a = words[0], b = words[1], c = words[2];
        const std::uint64_t aStop = stops[0], bStop = stops[1], cStop = stops[2];
        while (std::uint32_t(a) < aStop && std::uint32_t(b) < bStop && std::uint32_t(c) < cStop) {
            std::uint64_t aBits = bitsAt(std::uint32_t(a)), bBits = bitsAt(std::uint32_t(b)),
                          cBits = bitsAt(std::uint32_t(c));
            bool plain = true;
#pragma GCC unroll 8
            for (int i = 0; i < kWindowsPerRefill; ++i) {
                const std::uint64_t wa = table.word(aBits >> (64 - kWindowBits));
                const std::uint64_t wb = table.word(bBits >> (64 - kWindowBits));
                const std::uint64_t wc = table.word(cBits >> (64 - kWindowBits));
                if ((wa | wb | wc) & kKindMask) {
                    plain = false;
                    break;
                }
                aBits <<= std::uint8_t(wa);
                bBits <<= std::uint8_t(wb);
                cBits <<= std::uint8_t(wc);
                a += wa;
                b += wb;
                c += wc;
            }
            if (!plain) break;
        }
        words = {a, b, c};
        for (unsigned k = 0; k < kPieces; ++k)
            static_cast<WalkState&>(pieces[k]) = stateAt(std::uint32_t(words[k]), std::size_t(words[k] >> kSymbolsShift));
    }

    // Several walks at once, to overlap their chains of dependent loads:
    // piece k starts at the k-th equal share of the likely stream, as if a
    // code began there, and stops where the next piece starts (the last one
    // at the end code or near the frame end). Prefix codes fall into step
    // within a few codes, so the true walk, continued code by code from
    // where one piece stopped, soon stands on a window boundary the next
    // piece also stood on; from there both are the same, and the true walk
    // jumps to where that piece stopped. Pieces count without judging: they
    // stop before the end code, and the symbol count, which only grows, is
    // judged by the plain walk that finishes the stream. Without a meeting
    // point the true walk simply goes on alone.
    kelvra::Status runPieces(const WindowTable& table, const FirstTable& first, std::size_t likely) {
        std::array<Piece, kPieces> pieces;
        for (unsigned k = 0; k < kPieces; ++k) {
            Piece& p = pieces[k];
            const std::size_t start = likely * k / kPieces;
            static_cast<WalkState&>(p) = stateAt(std::uint64_t(start) * 8, 0);
            p.marks[p.markCount++] = {std::uint64_t(start) * 8, 0};
            p.stopBit = k + 1 < kPieces ? std::uint64_t(likely * (k + 1) / kPieces) * 8 : ~std::uint64_t(0);
        }
        // The first kMarks windows of each piece, kept.
        for (std::size_t i = 1; i < kMarks; ++i) {
            for (Piece& p : pieces) {
                if (!p.going) continue;
                p.going = pieceStep(table, p);
                if (p.going) p.marks[p.markCount++] = {positionOf(p.next, p.avail), p.symbols};
            }
        }
        // Then plain windows in step, a general step for each piece between.
        for (;;) {
            if (pieces[0].going && pieces[1].going && pieces[2].going) plainWindows(table, pieces);
            bool any = false;
            for (Piece& p : pieces) {
                if (p.going) p.going = pieceStep(table, p);
                any |= p.going;
            }
            if (!any) break;
        }
        // The true walk, piece by piece, then the plain walk to the end code.
        std::uint64_t position = 0;
        std::size_t symbols = 0;
        for (const Piece& p : pieces)
            if (!meetPiece(first, p, position, symbols)) break;
        return runFrom(table, position, symbols);
    }

    // Code by code from `position` until one of the piece's boundaries is
    // met, then to where the piece stopped. False when none is met.
    bool meetPiece(const FirstTable& first, const Piece& p, std::uint64_t& position, std::size_t& symbols) const {
        for (std::size_t j = 0;;) {
            while (j < p.markCount && p.marks[j].position < position) ++j;
            if (j == p.markCount) return false;
            if (p.marks[j].position == position) {
                position = positionOf(p.next, p.avail);
                symbols += p.symbols - p.marks[j].symbols;
                return true;
            }
            if (m_end - (m_bits + position / 8) < 8) return false;
            const core::FirstCode& f = first[bitsAt(position) >> (64 - kWindowBits)];
            if (f.kind != core::Leaf::Symbol) return false;
            position += f.length;
            ++symbols;
        }
    }

    // A piece walk's long code, bit by bit from `node`: true once it
    // ends in a symbol, false at the end code or the frame end.
    bool finishCode(WalkState& s, unsigned node) const {
        for (;;) {
            if (s.avail == 0) {
                refill(s, m_end);
                if (s.avail == 0) return false;
            }
            const unsigned c = m_tree.child(node, static_cast<unsigned>(s.buf >> 63));
            s.buf <<= 1;
            --s.avail;
            const core::Leaf kind = m_tree.classify(c);
            if (kind == core::Leaf::Symbol) {
                ++s.symbols;
                return true;
            }
            if (kind == core::Leaf::End) return false;
            node = c;
        }
    }

    // Bit by bit from `node` until `codes` codes are whole (the first from
    // `node`, later ones from the root) or the stream ends one way or another.
    Outcome walkCodes(WalkState& s, std::size_t codes, unsigned node) {
        while (codes > 0) {
            if (s.avail == 0) {
                refill(s, m_end);
                if (s.avail == 0) return {runsPast(s.symbols), true};
            }
            const unsigned c = m_tree.child(node, static_cast<unsigned>(s.buf >> 63));
            s.buf <<= 1;
            --s.avail;
            switch (m_tree.classify(c)) {
            case core::Leaf::Inner:
                node = c;
                continue;
            case core::Leaf::End:
                return {ended(s.symbols), true};
            case core::Leaf::Symbol:
                if (++s.symbols > m_expected) return {tooMany(), true};
                node = m_tree.root();
                --codes;
                break;
            }
        }
        return {kelvra::success(), false};
    }

    kelvra::Status ended(std::size_t symbols) {
        m_symbols = symbols;
        if (symbols != m_expected)
            return streamError(m_what, "stream holds " + std::to_string(symbols) + " symbols, needs " +
                                           std::to_string(m_expected));
        return kelvra::success();
    }
    kelvra::Status tooMany() const {
        return streamError(m_what, "stream holds more than " + std::to_string(m_expected) + " symbols");
    }
    kelvra::Status runsPast(std::size_t symbols) const {
        return streamError(m_what, "bit stream runs past the frame end without its end code (after " +
                                       std::to_string(symbols) + " symbols)");
    }

    const Tree& m_tree;
    const std::uint8_t* m_bits;
    const std::uint8_t* m_end;
    std::size_t m_expected;
    std::size_t m_symbols = 0;
    const std::string& m_what;
};

// The first symbol of a stream whose walk emitted at least one.
unsigned firstSymbol(const Tree& tree, const std::uint8_t* bits) {
    unsigned node = tree.root();
    for (std::size_t bit = 0;; ++bit) {
        const unsigned c = tree.child(node, (bits[bit / 8] >> (7 - bit % 8)) & 1);
        if (tree.classify(c) == core::Leaf::Symbol) return c;
        node = c;
    }
}

}  // namespace

kelvra::Result<TreeWalk> walkTreeStream(FrameBytes frame, std::uint64_t start, std::size_t expectedSymbols,
                                        const std::string& what, std::uint64_t likelyEnd) {
    if (start + 2 > frame.size)
        return streamError(what, "tree header at offset " + std::to_string(start) + " lies outside the " +
                                     std::to_string(frame.size) + "-byte frame");
    const std::uint8_t* s = frame.data + start;
    const unsigned n = s[0], e = s[1];
    if (n == 0) return streamError(what, "tree has no inner node (N = 0)");
    if (e + n >= kCodeLimit)
        return streamError(what, "tree codes reach " + std::to_string(e + n) + ", not below 128");
    const std::uint64_t bitsStart = start + 2 + 2ull * n;
    if (bitsStart > frame.size) return streamError(what, "tree pairs run past the frame end");
    for (unsigned i = 0; i < 2 * n; ++i) {
        if (s[2 + i] > e + n)
            return streamError(what, "tree pair " + std::to_string(i / 2) + " names code " + std::to_string(s[2 + i]) +
                                         ", above the last node " + std::to_string(e + n));
    }
    const Tree tree(s + 2, e, n);
    WindowTable table;
    FirstTable first;
    TableBuilder(tree, first).build(table);
    const std::uint8_t* bits = frame.data + bitsStart;
    const std::uint64_t hintedBytes = likelyEnd > bitsStart ? likelyEnd - bitsStart : 0;
    Walk walk(tree, bits, frame.data + frame.size, expectedSymbols, what);
    if (auto status = walk.run(table, first, hintedBytes); !status) return status.error();
    TreeWalk result;
    result.symbols = walk.symbols();
    if (result.symbols > 0) result.firstSymbol = firstSymbol(tree, bits);
    return result;
}

}  // namespace kelvra::qeldrv32::validate
