// Checks untrusted Qel frames (and decoder state blocks, packed 8-bit tables)
// against every limit the decoder relies on, before a host hands them to the
// module. A frame that passes decodes without touching memory outside the
// frame and the state; what it decodes to is unchanged. Hosts that read
// movie files call it; qeltool and the fuzz target do too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/base/result.h"

namespace kelvra::qeldrv32::validate {

// What the decoder knows of a state when it decodes a frame.
struct FrameParams {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t version = 0;
    std::uint32_t flags = 0;     // only bit 0 (luma only) matters here
    std::size_t workSize = 0;    // width * height + 4 in a block laid out by DrvCreate

    static FrameParams forState(std::uint32_t width, std::uint32_t height, std::uint32_t version,
                                std::uint32_t flags) {
        return {width, height, version, flags, std::size_t(width) * height + 4};
    }
};

// Width a multiple of 4 and at least 4, height at least 4, sizes that fit the
// state's 32-bit fields.
kelvra::Status validateDimensions(std::uint32_t width, std::uint32_t height);

// The frame's parameters as a state block records them, after checking that
// the block is one DrvCreate laid out: mark, sizes, plane offsets, version,
// mode and dimensions. blockSize is the memory the host owns at `block`.
kelvra::Result<FrameParams> frameParamsOfState(const std::uint8_t* block, std::size_t blockSize);

// A packed mode-3 lookup table of `size` bytes: well-formed, ends inside the
// data, unpacks to at most 65,536 bytes.
kelvra::Status validatePackedTable(const std::uint8_t* data, std::size_t size);

// One frame of `size` bytes. Never changes the frame (version-4 tables are
// converted by the decoder, not here).
kelvra::Status validateFrame(const FrameParams& params, const std::uint8_t* frame, std::size_t size);

// The same check for one state's frames, one after another.
class FrameValidator {
public:
    explicit FrameValidator(const FrameParams& params) : m_params(params) {}
    kelvra::Status check(const std::uint8_t* frame, std::size_t size);

private:
    FrameParams m_params;
};

}  // namespace kelvra::qeldrv32::validate
