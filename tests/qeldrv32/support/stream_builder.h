// Hand-assembly of the codec's streams for the tests: prefix-code trees and
// the bit streams coded with them, literal-only packed streams, chroma
// blocks and whole frames. Trees are random full trees (balanced or deep
// chains) so long codes occur.
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace kelvra::qeldrv32::test {

using Bytes = std::vector<std::uint8_t>;

// Pair j holds the children (bit 0, bit 1) of inner node end + 1 + j; the
// root is the last pair.
struct PrefixTree {
    std::uint8_t end = 0;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> pairs;
};

// A full tree whose leaves are the symbols 0..symbols-1 and the end code.
// `chain` makes each new node take the previous one (codes up to symbols bits).
PrefixTree randomTree(std::mt19937& rng, unsigned symbols, bool chain);

// Tree header, pairs and the bits of `symbols` then the end code (unless
// `terminate` is false), zero padded to a byte.
Bytes treeStream(const PrefixTree& tree, const std::vector<std::uint8_t>& symbols, bool terminate = true);

// A packed stream of literal commands only, ending with an end command.
Bytes literalStream(const Bytes& data);

// Chroma block: mode word, count, table words (or byte pairs), packed indices.
Bytes chromaBlock(bool fullMode, const std::vector<std::uint16_t>& table, const Bytes& indices);

struct FrameParts {
    bool intra = true;
    Bytes lumaStream;
    Bytes refinement1;  // packed; empty = none
    Bytes refinement2;  // packed; delta frames only, needs refinement1
    Bytes chroma;       // chroma block; empty = none
};
Bytes assembleFrame(const FrameParts& parts);

}  // namespace kelvra::qeldrv32::test
