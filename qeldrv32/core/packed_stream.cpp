// Command scan and bounded unpacking of packed streams (see packed_stream.h).
#include "qeldrv32/core/packed_stream.h"

#include "common/lz/lz.h"

namespace qel {

std::size_t packedStreamLength(const std::uint8_t* in, std::size_t capacity) {
    std::size_t ip = 0;
    std::size_t produced = 0;
    for (;;) {
        const unsigned op = in[ip];
        std::size_t header = 1;
        std::size_t literals = 0;
        std::size_t copy = 0;
        if (op < 0x80) {
            header = 2;
            literals = op & 3;
            copy = ((op >> 2) & 7) + 3;
        } else if (op < 0xC0) {
            header = 3;
            literals = in[ip + 1] >> 6;
            copy = (op & 0x3F) + 4;
        } else if (op < 0xE0) {
            header = 4;
            literals = op & 3;
            copy = ((op & 0x0Cu) << 6) + in[ip + 3] + 5;
        } else if (op < 0xFC) {
            literals = ((op & 0x1Fu) << 2) + 4;
        } else {
            return ip + 1 + (op & 3);
        }
        ip += header + literals;
        produced += literals + copy;
        if (produced > capacity) return ip;
    }
}

std::size_t unpackStream(const std::uint8_t* in, std::uint8_t* out, std::size_t capacity) {
    const std::size_t length = packedStreamLength(in, capacity);
    return kelvra::lz::unpack(in, length, out, capacity).produced;
}

}  // namespace qel
