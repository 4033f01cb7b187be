// Walking a prefix-coded symbol stream for the frame validator. The walk
// counts symbols up to the end code exactly as a bit-by-bit walk from the
// root would, but a table built per stream takes kWindowBits bits at a time:
// each window gives the whole codes it holds, or, for a code longer than the
// window, the inner node where a bit-by-bit walk goes on. A tree whose inner
// nodes loop without output shows up as a walk that runs out of frame.
#include <array>
#include <cstring>
#include <string>

#include "qeldrv32/validate/stream_checks.h"

namespace qel::validate {

namespace {

constexpr unsigned kCodeLimit = 128;
constexpr int kWindowBits = 11;
constexpr std::size_t kWindowCount = std::size_t(1) << kWindowBits;
constexpr std::uint32_t kWindowMask = kWindowCount - 1;

enum class Leaf : std::uint8_t { Symbol, End, Inner };

// A tree whose pairs were checked: every child is a symbol, the end code or
// an inner node, never above the root.
class Tree {
public:
    Tree(const std::uint8_t* pairs, unsigned endCode, unsigned innerCount)
        : m_pairs(pairs), m_end(endCode), m_root(endCode + innerCount) {}

    unsigned root() const { return m_root; }
    unsigned child(unsigned node, unsigned bit) const { return m_pairs[2 * (node - m_end - 1) + bit]; }
    Leaf classify(unsigned code) const {
        return code < m_end ? Leaf::Symbol : code == m_end ? Leaf::End : Leaf::Inner;
    }

private:
    const std::uint8_t* m_pairs;
    unsigned m_end;
    unsigned m_root;
};

// The first code in a window: a leaf and its length, or the inner node a
// full window reaches.
struct FirstCode {
    Leaf kind = Leaf::End;
    std::uint8_t code = 0;
    std::uint8_t length = 0;
};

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

using WindowTable = std::array<Window, kWindowCount>;

class TableBuilder {
public:
    explicit TableBuilder(const Tree& tree) : m_tree(tree) {}

    void build(WindowTable& table) {
        fillFirst(m_tree.root(), 0, 0);
        for (std::uint32_t v = 0; v < kWindowCount; ++v) table[v] = windowOf(v);
    }

private:
    void fillFirst(unsigned node, unsigned depth, std::uint32_t prefix) {
        for (unsigned bit = 0; bit < 2; ++bit) {
            const unsigned c = m_tree.child(node, bit);
            const unsigned d = depth + 1;
            const std::uint32_t p = (prefix << 1) | bit;
            const Leaf kind = m_tree.classify(c);
            if (kind == Leaf::Inner && d < kWindowBits) {
                fillFirst(c, d, p);
                continue;
            }
            const FirstCode f{kind, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(d)};
            const std::uint32_t from = p << (kWindowBits - d);
            std::fill(m_first.begin() + from, m_first.begin() + from + (std::uint32_t(1) << (kWindowBits - d)), f);
        }
    }

    // Later codes are read from the window shifted left, zeros coming in
    // behind; a code only counts when all its bits lie inside the window.
    Window windowOf(std::uint32_t window) const {
        Window w;
        unsigned pos = 0;
        while (pos < kWindowBits) {
            const FirstCode& f = m_first[(window << pos) & kWindowMask];
            if (f.kind == Leaf::Inner || f.length > kWindowBits - pos) break;
            pos += f.length;
            if (f.kind == Leaf::End) {
                w.kind = WindowKind::End;
                break;
            }
            ++w.symbols;
        }
        if (w.symbols == 0 && w.kind != WindowKind::End) {
            w.kind = WindowKind::Long;
            w.node = m_first[window].code;
            pos = kWindowBits;
        }
        w.bits = static_cast<std::uint8_t>(pos);
        return w;
    }

    const Tree& m_tree;
    std::array<FirstCode, kWindowCount> m_first{};
};

// Most significant bit first, never loading a byte past `end`.
class BitReader {
public:
    BitReader(const std::uint8_t* bits, const std::uint8_t* end) : m_next(bits), m_end(end) {}

    std::uint64_t buffer() const { return m_buf; }
    int available() const { return m_avail; }
    void consume(int n) {
        m_buf <<= n;
        m_avail -= n;
    }
    // Brings at least 57 bits in hand, or every bit left.
    void refill() {
        if (m_end - m_next >= 8) {
            std::uint64_t w;
            std::memcpy(&w, m_next, 8);
            w = __builtin_bswap64(w);
            const int take = (63 - m_avail) >> 3;
            m_buf |= w >> m_avail;
            m_next += take;
            m_avail += take * 8;
            return;
        }
        while (m_avail <= 56 && m_next < m_end) {
            m_buf |= std::uint64_t(*m_next++) << (56 - m_avail);
            m_avail += 8;
        }
    }

private:
    const std::uint8_t* m_next;
    const std::uint8_t* m_end;
    std::uint64_t m_buf = 0;  // bits in hand at the top; below them zeros or the same later bits
    int m_avail = 0;
};

class Walk {
public:
    Walk(const Tree& tree, BitReader reader, std::size_t expected, const std::string& what)
        : m_tree(tree), m_reader(reader), m_expected(expected), m_what(what) {}

    kelvra::Status run(const WindowTable& table) {
        for (;;) {
            if (m_reader.available() < kWindowBits) {
                m_reader.refill();
                if (m_reader.available() < kWindowBits) return walkCodes(kRunToEnd);
            }
            const Window& w = table[m_reader.buffer() >> (64 - kWindowBits)];
            m_reader.consume(w.bits);
            m_symbols += w.symbols;
            if (m_symbols > m_expected) return tooMany();
            if (w.kind == WindowKind::Codes) continue;
            if (w.kind == WindowKind::End) return ended();
            if (auto s = walkCodes(1, w.node); s.ended || !s.status) return s.status;
        }
    }

    std::size_t symbols() const { return m_symbols; }

private:
    static constexpr std::size_t kRunToEnd = ~std::size_t(0);

    struct Outcome {
        kelvra::Status status;
        bool ended;
    };

    // Bit by bit from `node` until `codes` codes are whole (the first from
    // `node`, later ones from the root) or the stream ends one way or another.
    Outcome walkCodes(std::size_t codes, unsigned node) {
        while (codes > 0) {
            if (m_reader.available() == 0) {
                m_reader.refill();
                if (m_reader.available() == 0) return {runsPast(), true};
            }
            const unsigned c = m_tree.child(node, static_cast<unsigned>(m_reader.buffer() >> 63));
            m_reader.consume(1);
            switch (m_tree.classify(c)) {
            case Leaf::Inner:
                node = c;
                continue;
            case Leaf::End:
                return {ended(), true};
            case Leaf::Symbol:
                if (++m_symbols > m_expected) return {tooMany(), true};
                node = m_tree.root();
                --codes;
                break;
            }
        }
        return {kelvra::success(), false};
    }
    kelvra::Status walkCodes(std::size_t codes) { return walkCodes(codes, m_tree.root()).status; }

    kelvra::Status ended() const {
        if (m_symbols != m_expected)
            return streamError(m_what, "stream holds " + std::to_string(m_symbols) + " symbols, needs " +
                                           std::to_string(m_expected));
        return kelvra::success();
    }
    kelvra::Status tooMany() const {
        return streamError(m_what, "stream holds more than " + std::to_string(m_expected) + " symbols");
    }
    kelvra::Status runsPast() const {
        return streamError(m_what, "bit stream runs past the frame end without its end code (after " +
                                       std::to_string(m_symbols) + " symbols)");
    }

    const Tree& m_tree;
    BitReader m_reader;
    std::size_t m_symbols = 0;
    std::size_t m_expected;
    const std::string& m_what;
};

// The first symbol of a stream whose walk emitted at least one.
unsigned firstSymbol(const Tree& tree, const std::uint8_t* bits) {
    unsigned node = tree.root();
    for (std::size_t bit = 0;; ++bit) {
        const unsigned c = tree.child(node, (bits[bit / 8] >> (7 - bit % 8)) & 1);
        if (tree.classify(c) == Leaf::Symbol) return c;
        node = c;
    }
}

}  // namespace

kelvra::Result<TreeWalk> walkTreeStream(FrameBytes frame, std::uint64_t start, std::size_t expectedSymbols,
                                        const std::string& what) {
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
    TableBuilder(tree).build(table);
    const std::uint8_t* bits = frame.data + bitsStart;
    Walk walk(tree, BitReader(bits, frame.data + frame.size), expectedSymbols, what);
    if (auto status = walk.run(table); !status) return status.error();
    TreeWalk result;
    result.symbols = walk.symbols();
    if (result.symbols > 0) result.firstSymbol = firstSymbol(tree, bits);
    return result;
}

}  // namespace qel::validate
