// The prefix-code tree decoder of frame streams. A stream carries its own
// tree (N inner nodes, end code E, N child pairs) followed by the bits, most
// significant first. Decoding is table driven: a table built per stream maps
// the next kLookupBits bits to every whole code they hold, and codes longer
// than that finish with a walk from the node the table reached.
// Used by the luma decoder; the tests compare it with a plain tree walk.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvra::qeldrv32::core {

inline constexpr int kLookupBits = 10;

// Decodes the stream at `stream` into `out` until the end code, writing at
// most `capacity` symbols; returns the number written. `expectedSymbols` is
// how many symbols a well-formed stream holds (0 when unknown): it lets the
// decoder read ahead inside the bits such a stream must have. Bytes past the
// one holding the end code are never read.
std::size_t treeDecode(const std::uint8_t* stream, std::uint8_t* out, std::size_t capacity,
                       std::size_t expectedSymbols = 0);

}  // namespace kelvra::qeldrv32::core
