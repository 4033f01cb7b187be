// Minimum-redundancy tree construction and stream writing for the Qel
// prefix-code format. Inner nodes are numbered in creation order, so the last
// merge (the root) gets the highest code as the format requires.
#include "qeldrv32/encode/prefix_code.h"

#include <algorithm>
#include <queue>
#include <string>
#include <tuple>

namespace kelvra::qeldrv32::encode {

namespace {

// Entry in the merge queue: a leaf symbol or an inner node, weighted by its symbol count or by the
// sum of its two merged children.
struct Node {
    std::uint64_t weight;
    unsigned order;  // tie-break so equal weights merge deterministically
    unsigned code;
    // With std::greater this makes the queue's top the lightest node and, among equal weights, the
    // one pushed earliest.
    bool operator>(const Node& o) const { return std::tie(weight, order) > std::tie(o.weight, o.order); }
};

// Walks down from `code`, building each leaf's pattern MSB first, with the zero child shifting in
// a 0. Codes 0..E are leaves; a code above E is inner node j = code - E - 1, whose children are
// pairs[2j] and pairs[2j+1].
void assignCodes(PrefixTree& tree, unsigned code, std::uint64_t bits, unsigned length) {
    const unsigned e = tree.endCode;
    if (code <= e) {
        tree.codeBits[code] = bits;
        tree.codeLength[code] = static_cast<std::uint8_t>(length);
        return;
    }
    const std::size_t j = code - e - 1;
    const unsigned zero = tree.pairs[2 * j];
    const unsigned one = tree.pairs[2 * j + 1];
    assignCodes(tree, zero, bits << 1, length + 1);
    // A pair whose two children are the same code is assigned once, through the zero branch only.
    if (one != zero) assignCodes(tree, one, (bits << 1) | 1, length + 1);
}

// Packs bits MSB first into bytes appended to the borrowed vector, which must outlive the writer.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : m_out(out) {}
    void put(std::uint64_t bits, unsigned length) {
        for (unsigned i = length; i-- > 0;) {
            m_acc = static_cast<std::uint8_t>((m_acc << 1) | ((bits >> i) & 1));
            if (++m_count == 8) flushByte();
        }
    }
    // Pads the last partial byte with zero bits at the low end: three pending bits 101 become
    // 0xA0.
    void finish() {
        if (m_count == 0) return;
        m_acc = static_cast<std::uint8_t>(m_acc << (8 - m_count));
        flushByte();
    }

private:
    void flushByte() {
        m_out.push_back(m_acc);
        m_acc = 0;
        m_count = 0;
    }
    std::vector<std::uint8_t>& m_out;
    std::uint8_t m_acc = 0;
    unsigned m_count = 0;
};

}  // namespace

// E is one past the highest symbol with a nonzero count, so unused symbols below it keep length 0.
// Worked example, counts {3, 0, 5}: E = 3, merges give pairs [3, 0, 4, 2], root code 5, and codes
// s2 = 1, end = 00, s0 = 01.
kelvra::Result<PrefixTree> buildPrefixTree(std::span<const std::uint32_t> symbolCounts) {
    unsigned used = 0;
    unsigned endCode = 0;
    for (unsigned s = 0; s < symbolCounts.size(); ++s) {
        if (symbolCounts[s] == 0) continue;
        ++used;
        endCode = s + 1;
    }
    const unsigned inner = std::max(used, 1u);  // leaves (used + end) minus one, at least one
    // The root, E + inner, is the highest code written and must fit the limit.
    if (endCode + inner > kMaxCode) {
        return kelvra::makeError("prefix tree needs code " + std::to_string(endCode + inner) +
                                 ", above the limit of " + std::to_string(kMaxCode));
    }
    PrefixTree tree;
    tree.endCode = static_cast<std::uint8_t>(endCode);
    tree.codeBits.assign(endCode + 1, 0);
    tree.codeLength.assign(endCode + 1, 0);

    if (used == 0) {  // only the end code: the root ends the stream on either bit
        tree.pairs = {tree.endCode, tree.endCode};
        tree.codeLength[endCode] = 1;
        return tree;
    }
    std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
    unsigned order = 0;
    for (unsigned s = 0; s < endCode; ++s) {
        if (symbolCounts[s]) queue.push({symbolCounts[s], order++, s});
    }
    // The end code is counted once, as each stream ends with it exactly once.
    queue.push({1, order++, endCode});
    unsigned next = endCode + 1;
    // Each step pops the two lightest nodes, records them as the pair of the next inner code
    // (first popped is the zero branch) and pushes their sum under that code.
    while (queue.size() > 1) {
        Node a = queue.top();
        queue.pop();
        Node b = queue.top();
        queue.pop();
        tree.pairs.push_back(static_cast<std::uint8_t>(a.code));
        tree.pairs.push_back(static_cast<std::uint8_t>(b.code));
        queue.push({a.weight + b.weight, order++, next++});
    }
    assignCodes(tree, endCode + tree.innerCount(), 0, 0);
    return tree;
}

// Output is the inner count byte, E, the pair bytes, then the coded symbols.
kelvra::Result<std::vector<std::uint8_t>> encodePrefixStream(std::span<const std::uint8_t> symbols) {
    std::vector<std::uint32_t> counts(kMaxCode, 0);
    for (std::uint8_t s : symbols) {
        if (s >= kMaxCode) return kelvra::makeError("symbol " + std::to_string(s) + " is not below 127");
        ++counts[s];
    }
    auto tree = buildPrefixTree(counts);
    if (!tree) return tree.error();
    std::vector<std::uint8_t> out;
    // Only an estimate of the final size; the vector still grows as needed.
    out.reserve(2 + tree->pairs.size() + symbols.size() / 2 + 16);
    out.push_back(static_cast<std::uint8_t>(tree->innerCount()));
    out.push_back(tree->endCode);
    out.insert(out.end(), tree->pairs.begin(), tree->pairs.end());
    BitWriter bits(out);
    for (std::uint8_t s : symbols) bits.put(tree->codeBits[s], tree->codeLength[s]);
    // The end code marks where the symbols stop, so the zero padding after it is not read as
    // symbols.
    bits.put(tree->codeBits[tree->endCode], tree->codeLength[tree->endCode]);
    bits.finish();
    return out;
}

}  // namespace kelvra::qeldrv32::encode
