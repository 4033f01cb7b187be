// The layout of a fuzz input for the stream walk fuzzer, shared by the
// fuzzer and its seed-corpus generator: nine parameter bytes, then the
// stream. Byte 0 picks the walk (even: prefix-coded symbols, odd: LZ);
// bytes 1-4 hold the expected symbol count or the LZ capacity; byte 5 the
// layout hint in 128ths of the stream (up to twice its length; 0: no
// hint); bytes 6 and 7 the literal range of an LZ walk; byte 8 is spare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvra::qeldrv32::fuzz {

struct StreamParams {
    bool lz = false;
    std::uint32_t count = 0;     // expected symbols, or LZ capacity
    std::uint8_t hintShare = 0;  // 0: no hint
    std::uint8_t low = 0, high = 255;
};

inline constexpr std::size_t kStreamParamBytes = 9;

inline StreamParams readStreamParams(const std::uint8_t* b) {
    StreamParams p;
    p.lz = b[0] & 1;
    p.count = std::uint32_t(b[1]) | std::uint32_t(b[2]) << 8 | std::uint32_t(b[3]) << 16 | std::uint32_t(b[4]) << 24;
    p.hintShare = b[5];
    p.low = b[6];
    p.high = b[7];
    return p;
}

inline std::vector<std::uint8_t> writeStreamParams(const StreamParams& p) {
    return {static_cast<std::uint8_t>(p.lz ? 1 : 0), static_cast<std::uint8_t>(p.count),
            static_cast<std::uint8_t>(p.count >> 8), static_cast<std::uint8_t>(p.count >> 16),
            static_cast<std::uint8_t>(p.count >> 24), p.hintShare, p.low, p.high, 0};
}

}  // namespace kelvra::qeldrv32::fuzz
