// The two stream kinds inside a frame, walked without writing anything the
// decoder would see: prefix-coded symbol streams (tree_walk.cpp) and
// LZ-packed streams (lz_walk.cpp). Internal to the frame validator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/base/result.h"

namespace kelvra::qeldrv32::validate {

inline kelvra::Error streamError(const std::string& what, const std::string& why) {
    return kelvra::makeError(what + ": " + why);
}

struct FrameBytes {
    const std::uint8_t* data;
    std::size_t size;
};

struct TreeWalk {
    std::size_t symbols = 0;
    unsigned firstSymbol = 0;  // valid when symbols > 0
};

// Walks the coded stream at `start` to its end code. Fails when the header,
// pairs or bits leave the frame, a code is 128 or above or names no node, or
// more than `expectedSymbols` symbols come before the end code. `likelyEnd`
// is where the frame's layout says the stream ends (the frame size when it
// does not say): only a hint for splitting the work, never trusted.
kelvra::Result<TreeWalk> walkTreeStream(FrameBytes frame, std::uint64_t start, std::size_t expectedSymbols,
                                        const std::string& what, std::uint64_t likelyEnd = ~std::uint64_t(0));

// What walking an LZ stream without unpacking it learns: the unpacked size,
// and the first unpacked byte outside the allowed range (every unpacked byte
// is a literal or a copy of an earlier one, so checking the literals checks
// them all).
struct LzMeasure {
    std::size_t produced = 0;
    bool outOfRange = false;
    std::size_t badPosition = 0;  // in the unpacked output, when outOfRange
    unsigned badValue = 0;
};

// Walks the LZ stream at `start` without writing anything: fails when it
// leaves the frame, unpacks to more than `capacity` bytes or copies from
// before its output's start; literal bytes are checked against low..high.
// `likelyEnd`, as for walkTreeStream, is only a hint for splitting the work.
kelvra::Result<LzMeasure> measureLzStream(FrameBytes frame, std::uint64_t start, std::size_t capacity,
                                          const std::string& what, unsigned low = 0, unsigned high = 255,
                                          std::uint64_t likelyEnd = ~std::uint64_t(0));

}  // namespace kelvra::qeldrv32::validate
