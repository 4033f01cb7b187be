// Test stream assembly (see stream_builder.h).
#include "tests/qeldrv32/support/stream_builder.h"

#include <algorithm>
#include <map>
#include <string>

namespace kelvra::qeldrv32::test {

// Leaves are codes 0..symbols, the last being the end code; each merge adds an inner node numbered
// upward from symbols + 1, so there are exactly symbols pairs and the root is end + pairs.size().
// For symbols = 2: pool {0, 1, 2} gives node 3, then root 4.
PrefixTree randomTree(std::mt19937& rng, unsigned symbols, bool chain) {
    PrefixTree tree;
    tree.end = static_cast<std::uint8_t>(symbols);
    std::vector<unsigned> pool;
    for (unsigned s = 0; s <= symbols; ++s) pool.push_back(s);
    std::shuffle(pool.begin(), pool.end(), rng);
    unsigned nextCode = symbols + 1;
    while (pool.size() > 1) {
        std::size_t a, b;
        // The last two entries always include the node pushed by the previous merge, so each new
        // node sits one level above it.
        if (chain) {
            a = pool.size() - 1;
            b = pool.size() - 2;
        } else {
            a = std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng);
            do b = std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng);
            while (b == a);
        }
        const unsigned ca = pool[a], cb = pool[b];
        if (rng() & 1) tree.pairs.push_back({std::uint8_t(ca), std::uint8_t(cb)});
        else tree.pairs.push_back({std::uint8_t(cb), std::uint8_t(ca)});
        // The higher index is erased first so the lower one still names the same entry.
        pool.erase(pool.begin() + std::max(a, b));
        pool.erase(pool.begin() + std::min(a, b));
        pool.push_back(nextCode++);
    }
    return tree;
}

namespace {

void collectCodes(const PrefixTree& t, unsigned node, const std::string& prefix,
                  std::map<unsigned, std::string>& codes) {
    // Codes at or below end are leaves; an inner node's pair sits at index node - end - 1, and
    // each level down adds one character to the code.
    const auto& pair = t.pairs[node - t.end - 1];
    for (int bit = 0; bit < 2; ++bit) {
        const unsigned c = bit ? pair.second : pair.first;
        const std::string code = prefix + char('0' + bit);
        if (c <= t.end) codes.emplace(c, code);
        else collectCodes(t, c, code, codes);
    }
}

class BitWriter {
public:
    void put(const std::string& bits) {
        for (char b : bits) {
            // Bits fill each byte top bit first, so the last byte ends zero padded.
            if (m_used == 0) m_bytes.push_back(0);
            if (b == '1') m_bytes.back() |= std::uint8_t(0x80 >> m_used);
            m_used = (m_used + 1) % 8;
        }
    }
    Bytes take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
    int m_used = 0;
};

void put32(Bytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = std::uint8_t(v >> (8 * i));
}

}  // namespace

Bytes treeStream(const PrefixTree& tree, const std::vector<std::uint8_t>& symbols, bool terminate) {
    Bytes out{std::uint8_t(tree.pairs.size()), tree.end};
    for (const auto& [zero, one] : tree.pairs) {
        out.push_back(zero);
        out.push_back(one);
    }
    std::map<unsigned, std::string> codes;
    // codes.at throws for a symbol the tree lacks, and with no pairs every lookup throws.
    if (!tree.pairs.empty()) collectCodes(tree, tree.end + tree.pairs.size(), "", codes);
    BitWriter bits;
    for (std::uint8_t s : symbols) bits.put(codes.at(s));
    if (terminate) bits.put(codes.at(tree.end));
    const Bytes coded = bits.take();
    out.insert(out.end(), coded.begin(), coded.end());
    return out;
}

Bytes literalStream(const Bytes& data) {
    Bytes out;
    std::size_t at = 0;
    while (data.size() - at >= 4) {
        // Runs take multiples of 4 up to 112 bytes as 0xE0 + (n - 4) / 4, and the rest goes with
        // the end command 0xFC + count: 10 bytes become 0xE1 plus 8 bytes, then 0xFE plus 2, and
        // empty data becomes a lone 0xFC.
        const std::size_t n = std::min<std::size_t>(112, (data.size() - at) & ~std::size_t(3));
        out.push_back(std::uint8_t(0xE0 + (n - 4) / 4));
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + n));
        at += n;
    }
    out.push_back(std::uint8_t(0xFC + (data.size() - at)));
    out.insert(out.end(), data.begin() + long(at), data.end());
    return out;
}

Bytes chromaBlock(bool fullMode, const std::vector<std::uint16_t>& table, const Bytes& indices) {
    // Mode byte 1 for full and 0 otherwise, a zero byte, then the entry count and each entry, all
    // 16-bit little-endian.
    Bytes out{std::uint8_t(fullMode ? 1 : 0), 0, std::uint8_t(table.size()), std::uint8_t(table.size() >> 8)};
    for (std::uint16_t w : table) {
        out.push_back(std::uint8_t(w));
        out.push_back(std::uint8_t(w >> 8));
    }
    const Bytes packed = literalStream(indices);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

Bytes assembleFrame(const FrameParts& parts) {
    const std::size_t section = 8;
    const std::size_t headerWords = parts.intra ? 1 : 2;
    // Word 0 is the kind (0 intra, 1 delta) and word 1 the chroma offset counted from byte 4. One
    // or two refinement offsets follow, counted from byte 8, and a zero word marks an absent part.
    Bytes out(section + 4 * headerWords, 0);
    put32(out, 0, parts.intra ? 0 : 1);
    out.insert(out.end(), parts.lumaStream.begin(), parts.lumaStream.end());
    if (!parts.refinement1.empty()) {
        put32(out, section, std::uint32_t(out.size() - section));
        out.insert(out.end(), parts.refinement1.begin(), parts.refinement1.end());
        if (!parts.intra && !parts.refinement2.empty()) {
            put32(out, section + 4, std::uint32_t(out.size() - section));
            out.insert(out.end(), parts.refinement2.begin(), parts.refinement2.end());
        }
    }
    if (!parts.chroma.empty()) {
        put32(out, 4, std::uint32_t(out.size() - 4));
        out.insert(out.end(), parts.chroma.begin(), parts.chroma.end());
    }
    return out;
}

}  // namespace kelvra::qeldrv32::test
