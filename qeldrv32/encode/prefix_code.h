// Prefix-code trees for Qel frame streams: builds a tree from symbol counts
// (every code below 128, an end code always present) and writes a coded
// stream in the frame's tree format. Used by the frame encoder and by tests
// and benchmarks that need coded streams.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/base/result.h"

namespace kelvra::qeldrv32::encode {

// Codes are limited to 0..127; E + N must stay at or below this.
inline constexpr unsigned kMaxCode = 127;

struct PrefixTree {
    std::uint8_t endCode = 0;                          // E: symbols are 0..E-1
    std::vector<std::uint8_t> pairs;                   // 2N bytes: pair j is inner code E+1+j
    std::vector<std::uint64_t> codeBits;               // per code 0..E: bit pattern, MSB first
    std::vector<std::uint8_t> codeLength;              // per code 0..E: 0 = no code
    unsigned innerCount() const { return static_cast<unsigned>(pairs.size() / 2); }
};

// Builds a minimum-redundancy tree over the symbols with nonzero counts plus
// the end code. Zero or one distinct symbol still gives a one-node tree.
kelvra::Result<PrefixTree> buildPrefixTree(std::span<const std::uint32_t> symbolCounts);

// Codes a symbol sequence (each below kMaxCode) with its own tree: header,
// pairs, bits ending with the end code, zero padding to a whole byte.
kelvra::Result<std::vector<std::uint8_t>> encodePrefixStream(std::span<const std::uint8_t> symbols);

}  // namespace kelvra::qeldrv32::encode
