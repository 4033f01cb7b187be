// Command scan and bounded unpacking of packed streams (see packed_stream.h).
#include "qeldrv32/core/packed_stream.h"

#include "common/lz/lz.h"
#include "common/lz/lz_commands.h"

namespace kelvra::qeldrv32::core {

// It sums each command's literals and match length, and returns at the end command or at the first
// command that pushes the total past capacity. That command is counted in, so unpack meets it and
// stops there.
std::size_t packedStreamLength(const std::uint8_t* in, std::size_t capacity) {
    std::size_t ip = 0;
    std::size_t produced = 0;
    for (;;) {
        const kelvra::lz::Command c = kelvra::lz::decodeAt(in + ip);
        ip += c.advance;
        if (c.last) return ip;
        produced += c.literals + c.length;
        if (produced > capacity) return ip;
    }
}

std::size_t unpackStream(const std::uint8_t* in, std::uint8_t* out, std::size_t capacity) {
    const std::size_t length = packedStreamLength(in, capacity);
    // Passing the scanned length keeps the unpacker's input reads inside those commands.
    return kelvra::lz::unpack(in, length, out, capacity).produced;
}

}  // namespace kelvra::qeldrv32::core
