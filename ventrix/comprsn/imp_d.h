// Decoders for compressed archive members: `dcl_decode` explodes a PKWARE DCL
// imploded member through the library's callback interface, `lz_decode`
// unpacks a member in the shared LZ packed format. Used by the archive reader
// (ventrix/file) and by the arcbuild tool's verify step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvra::ventrix::comprsn {

// The record explode passes back to our callbacks. `overflowed` is set when a
// chunk did not fit the output: such a chunk is dropped, and the whole decode
// fails even if later chunks would have made the sizes add up.
struct ExplodeStreams {
    const std::uint8_t* input = nullptr;
    std::uint8_t* output = nullptr;
    std::uint32_t input_pos = 0;
    std::uint32_t output_pos = 0;
    std::uint32_t input_left = 0;
    std::uint32_t UnCompressedSize = 0;
    std::uint32_t BufferSize = 0;
    bool overflowed = false;
};

// Explodes `input` into `output` (the member's full size). Returns the number
// of bytes produced, or 0 when the work area cannot be had, explode reports an
// error, or the stream produced more than fits.
std::size_t dcl_decode(std::span<std::uint8_t> output, std::span<const std::uint8_t> input);

// Unpacks `input` into `output`. Returns the bytes produced when the stream ends
// with its end command inside both buffers; 0 for no input or any stream that
// would read past the input, write past the output or copy from before its
// start (nothing outside `output` is ever written).
std::size_t lz_decode(std::span<std::uint8_t> output, std::span<const std::uint8_t> input);

}  // namespace kelvra::ventrix::comprsn
