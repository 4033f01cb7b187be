// LZ unpacking of streams whose length the module is never told: frame
// streams and packed 8-bit tables. The output is bounded by the region it
// lands in, and the input by the stream's own commands, so nothing is read
// beyond a stream's end command nor written beyond the region.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvra::qeldrv32::core {

// Length in bytes of the packed stream at `in`, end command included, as far
// as it can be unpacked into `capacity` bytes: the scan stops at the first
// command whose output would pass the capacity (that command included).
std::size_t packedStreamLength(const std::uint8_t* in, std::size_t capacity);

// Unpacks the stream at `in` into at most `capacity` bytes at `out` and
// returns the number of bytes produced. A stream that breaks the limits
// yields the output produced before the offending command.
std::size_t unpackStream(const std::uint8_t* in, std::uint8_t* out, std::size_t capacity);

}  // namespace kelvra::qeldrv32::core
