// The prefix-code tree a symbol stream carries (N inner nodes, end code E,
// then N child pairs) and the first-code table built from it. The module's
// decoder and the frame validator's walk both start from this table: for
// every window of `bits` bits, the first whole code in it, or the inner
// node a code longer than the window has reached at its end.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace kelvra::qeldrv32::core {

enum class Leaf : std::uint8_t { Symbol, End, Inner };

class PrefixTree {
public:
    // The tree at the start of a symbol stream.
    explicit PrefixTree(const std::uint8_t* stream) : PrefixTree(stream + 2, stream[1], stream[0]) {}
    PrefixTree(const std::uint8_t* pairs, unsigned endCode, unsigned innerCount)
        : m_pairs(pairs), m_end(endCode), m_inner(innerCount) {}

    unsigned root() const { return m_end + m_inner; }
    bool empty() const { return m_inner == 0; }
    // The coded bits after the pairs.
    const std::uint8_t* bits() const { return m_pairs + 2 * m_inner; }

    // Codes above the last inner node cannot occur in a well-formed tree;
    // they end the stream rather than read outside the pairs.
    Leaf classify(unsigned code) const {
        if (code < m_end) return Leaf::Symbol;
        if (code == m_end || code > root()) return Leaf::End;
        return Leaf::Inner;
    }
    unsigned child(unsigned node, unsigned bit) const { return m_pairs[2 * (node - m_end - 1) + bit]; }

private:
    const std::uint8_t* m_pairs;
    unsigned m_end;
    unsigned m_inner;
};

// The first whole code in a window.
struct FirstCode {
    Leaf kind = Leaf::End;
    std::uint8_t code = 0;    // the symbol, or for Inner the node reached after a full window
    std::uint8_t length = 0;  // bits the code takes (the window's width for Inner)
};

template <int kBits>
using FirstCodeTable = std::array<FirstCode, std::size_t(1) << kBits>;

// Fills every entry of `first`, one run of windows per code of at most kBits
// bits (and per inner node at depth kBits).
template <int kBits>
void fillFirstCodes(const PrefixTree& tree, FirstCodeTable<kBits>& first, unsigned node = ~0u, unsigned depth = 0,
                    std::uint32_t prefix = 0) {
    if (node == ~0u) node = tree.root();
    for (unsigned bit = 0; bit < 2; ++bit) {
        const unsigned c = tree.child(node, bit);
        const unsigned d = depth + 1;
        const std::uint32_t p = (prefix << 1) | bit;
        const Leaf kind = tree.classify(c);
        if (kind == Leaf::Inner && d < kBits) {
            fillFirstCodes<kBits>(tree, first, c, d, p);
            continue;
        }
        const FirstCode f{kind, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(d)};
        const std::uint32_t from = p << (kBits - d);
        std::fill(first.begin() + from, first.begin() + from + (std::uint32_t(1) << (kBits - d)), f);
    }
}

}  // namespace kelvra::qeldrv32::core
