// Table-driven prefix-code decoding (see tree_decoder.h).
//
// Reading ahead: the bit reader may only load bytes the stream is known to
// have. With an expected symbol count, a well-formed stream still holds at
// least (symbols left) x (shortest symbol code) + (end code length) bits, so
// bulk loads stay inside that; beyond it a byte is loaded only once a lookup
// proves the codes in hand are not yet complete, which a plain walk would
// have needed too.
#include "qeldrv32/core/tree_decoder.h"

#include "qeldrv32/core/prefix_tree.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kelvra::qeldrv32::core {

namespace {

constexpr std::size_t kTableSize = std::size_t(1) << kLookupBits;
constexpr std::uint32_t kWindowMask = kTableSize - 1;
constexpr int kMaxSymbolsPerEntry = 8;

enum class EntryKind : std::uint8_t { Codes, End, Long };

// Everything a window decodes: up to eight symbols packed lowest first, the
// bits they take, and whether the end code follows them (End) or the first
// code is longer than the window (Long, continuing at `node`).
struct Entry {
    std::uint64_t symbols = 0;
    std::uint8_t count = 0;
    std::uint8_t bits = 0;
    EntryKind kind = EntryKind::Codes;
    std::uint8_t node = 0;
};

using Tree = PrefixTree;

struct CodeLengths {
    unsigned shortestSymbol = 0;  // 0 when no symbol is reachable
    unsigned end = 0;             // 0 when the end code is unreachable
};

// Breadth-first depths from the root; the first time a leaf is met is its
// shortest code.
CodeLengths shortestCodes(const Tree& tree) {
    CodeLengths lengths;
    // The root may lie above 255 in a malformed tree; children never do.
    std::array<bool, 512> seen{};
    std::array<std::uint16_t, 512> queue{};
    std::size_t head = 0, tail = 0;
    queue[tail++] = static_cast<std::uint16_t>(tree.root());
    seen[tree.root()] = true;
    for (unsigned depth = 1; head < tail; ++depth) {
        const std::size_t levelEnd = tail;
        for (; head < levelEnd; ++head) {
            for (unsigned bit = 0; bit < 2; ++bit) {
                const unsigned c = tree.child(queue[head], bit);
                const Leaf kind = tree.classify(c);
                if (kind == Leaf::Symbol && lengths.shortestSymbol == 0) lengths.shortestSymbol = depth;
                if (kind == Leaf::End && lengths.end == 0) lengths.end = depth;
                if (kind == Leaf::Inner && !seen[c]) {
                    seen[c] = true;
                    queue[tail++] = static_cast<std::uint16_t>(c);
                }
            }
        }
    }
    return lengths;
}

class TableBuilder {
public:
    explicit TableBuilder(const Tree& tree) : m_tree(tree) {}

    void build(std::array<Entry, kTableSize>& table) {
        fillFirstCodes<kLookupBits>(m_tree, m_first);
        for (std::uint32_t v = 0; v < kTableSize; ++v) table[v] = decodeWindow(v);
    }

private:
    Entry decodeWindow(std::uint32_t window) const {
        Entry e;
        unsigned pos = 0;
        while (pos < kLookupBits) {
            const FirstCode& f = m_first[(window << pos) & kWindowMask];
            if (f.kind == Leaf::Inner || f.length > kLookupBits - pos) break;
            if (f.kind == Leaf::End) {
                e.kind = EntryKind::End;
                pos += f.length;
                break;
            }
            if (e.count == kMaxSymbolsPerEntry) break;
            e.symbols |= std::uint64_t(f.code) << (8 * e.count);
            ++e.count;
            pos += f.length;
        }
        if (e.count == 0 && e.kind != EntryKind::End) {
            // The first code is longer than the window: the walk goes on from
            // the inner node the window reached.
            e.kind = EntryKind::Long;
            e.node = m_first[window].code;
            pos = kLookupBits;
        }
        e.bits = static_cast<std::uint8_t>(pos);
        return e;
    }

    const Tree& m_tree;
    FirstCodeTable<kLookupBits> m_first{};
};

// Most-significant-first bit reader over a stream of unknown length.
class BitReader {
public:
    explicit BitReader(const std::uint8_t* bits) : m_start(bits), m_next(bits) {}

    std::uint64_t buffer() const { return m_buf; }
    int available() const { return m_avail; }
    void consume(int n) {
        m_buf <<= n;
        m_avail -= n;
    }
    // Loads whole bytes while they all lie before `safeEnd`.
    void refillUpTo(const std::uint8_t* safeEnd) {
        if (safeEnd - m_next >= 8) {
            std::uint64_t w;
            std::memcpy(&w, m_next, 8);
            w = __builtin_bswap64(w);
            const int take = (63 - m_avail) >> 3;
            m_buf |= w >> m_avail;
            m_next += take;
            m_avail += take * 8;
        }
    }
    void loadByte() {
        m_buf |= std::uint64_t(*m_next++) << (56 - m_avail);
        m_avail += 8;
    }
    std::uint64_t consumedBits() const { return std::uint64_t(m_next - m_start) * 8 - m_avail; }
    const std::uint8_t* start() const { return m_start; }
    const std::uint8_t* next() const { return m_next; }

private:
    const std::uint8_t* m_start;
    const std::uint8_t* m_next;
    std::uint64_t m_buf = 0;  // valid bits at the top; below them zeros or later stream bits
    int m_avail = 0;
};

class Decoder {
public:
    Decoder(const Tree& tree, const std::array<Entry, kTableSize>& table, std::uint8_t* out,
            std::size_t capacity, std::size_t expected)
        : m_tree(tree), m_table(table), m_reader(tree.bits()), m_outStart(out), m_out(out),
          m_outEnd(out + capacity), m_expected(expected), m_lengths(shortestCodes(tree)),
          m_safeEnd(tree.bits()) {}

    std::size_t run() {
        for (;;) {
            if (m_reader.available() < kLookupBits) refill();
            const Entry& e = m_table[m_reader.buffer() >> (64 - kLookupBits)];
            if (e.bits > m_reader.available()) {
                m_reader.loadByte();
                continue;
            }
            m_reader.consume(e.bits);
            if (e.kind == EntryKind::Long) {
                if (!walkFrom(e.node)) break;
                continue;
            }
            if (!put(e)) break;
            if (e.kind == EntryKind::End) break;
        }
        return static_cast<std::size_t>(m_out - m_outStart);
    }

private:
    // False once the capacity is reached.
    bool put(const Entry& e) {
        if (m_outEnd - m_out >= 8) {
            std::memcpy(m_out, &e.symbols, 8);
            m_out += e.count;
            return m_out != m_outEnd;
        }
        for (unsigned i = 0; i < e.count; ++i) {
            if (m_out == m_outEnd) return false;
            *m_out++ = static_cast<std::uint8_t>(e.symbols >> (8 * i));
        }
        return m_out != m_outEnd;
    }

    // Bit-at-a-time tail of a long code; false when the stream or the
    // capacity ends.
    bool walkFrom(unsigned node) {
        for (;;) {
            if (m_reader.available() == 0) m_reader.loadByte();
            const unsigned bit = static_cast<unsigned>(m_reader.buffer() >> 63);
            m_reader.consume(1);
            const unsigned c = m_tree.child(node, bit);
            switch (m_tree.classify(c)) {
            case Leaf::Symbol:
                *m_out++ = static_cast<std::uint8_t>(c);
                return m_out != m_outEnd;
            case Leaf::End:
                return false;
            case Leaf::Inner:
                node = c;
                break;
            }
        }
    }

    void refill() {
        if (m_safeEnd - m_reader.next() < 8) m_safeEnd = safeEnd();
        m_reader.refillUpTo(m_safeEnd);
    }

    // One past the last byte a well-formed stream must still have.
    const std::uint8_t* safeEnd() const {
        const std::size_t written = static_cast<std::size_t>(m_out - m_outStart);
        if (m_expected <= written || m_lengths.shortestSymbol == 0 || m_lengths.end == 0)
            return m_reader.next();
        const std::uint64_t bits = m_reader.consumedBits() +
                                   std::uint64_t(m_expected - written) * m_lengths.shortestSymbol +
                                   m_lengths.end;
        return m_reader.start() + (bits + 7) / 8;
    }

    const Tree& m_tree;
    const std::array<Entry, kTableSize>& m_table;
    BitReader m_reader;
    std::uint8_t* m_outStart;
    std::uint8_t* m_out;
    std::uint8_t* m_outEnd;
    std::size_t m_expected;
    CodeLengths m_lengths;
    const std::uint8_t* m_safeEnd;
};

}  // namespace

std::size_t treeDecode(const std::uint8_t* stream, std::uint8_t* out, std::size_t capacity,
                       std::size_t expectedSymbols) {
    const Tree tree(stream);
    if (tree.empty() || capacity == 0) return 0;
    std::array<Entry, kTableSize> table;
    TableBuilder(tree).build(table);
    return Decoder(tree, table, out, capacity, expectedSymbols).run();
}

}  // namespace kelvra::qeldrv32::core
