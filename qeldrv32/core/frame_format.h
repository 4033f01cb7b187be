// The Qel frame format's limits, stated once for the module, the frame
// validator, the encoder and the hosts that check create arguments.
#pragma once

#include <cstdint>

namespace kelvra::qeldrv32::core {

// Stream versions 0 to 4 exist; version 4 frames carry their chroma table in
// the layout the decoder converts in place.
inline constexpr std::uint32_t kMaxStreamVersion = 4;
inline constexpr std::uint32_t kConvertedChromaVersion = 4;

constexpr bool versionSupported(std::uint32_t version) { return version <= kMaxStreamVersion; }

// A chroma block's table holds at most this many entries (index 0 is "keep").
inline constexpr unsigned kMaxChromaEntries = 255;
// Block-mode chroma covers at most this many rows of 4 x 4 blocks.
inline constexpr std::uint32_t kMaxBlockRows = 256;

}  // namespace kelvra::qeldrv32::core
