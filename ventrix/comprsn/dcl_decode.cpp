// dcl_decode: the wrapper around the library's explode. The callbacks keep
// every copy inside the stored bytes and the member's output buffer.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "ventrix/comprsn/dcl_library.h"
#include "ventrix/comprsn/imp_d.h"

namespace kelvra::ventrix::comprsn {
namespace {

unsigned int readStoredBytes(char* buffer, unsigned int* size, void* param) {
    auto* streams = static_cast<ExplodeStreams*>(param);
    if (streams->input_left == 0) {
        *size = 0;
        return 0;
    }
    const std::uint32_t count = std::min<std::uint32_t>(*size, streams->input_left);
    std::memcpy(buffer, streams->input + streams->input_pos, count);
    streams->input_pos += count;
    streams->input_left -= count;
    *size = count;
    return count;
}

void writeDecodedBytes(char* buffer, unsigned int* size, void* param) {
    auto* streams = static_cast<ExplodeStreams*>(param);
    const std::uint64_t end = std::uint64_t{streams->UnCompressedSize} + *size;
    if (streams->overflowed || end > streams->BufferSize) {
        streams->overflowed = true;
        return;
    }
    if (*size != 0) std::memcpy(streams->output + streams->output_pos, buffer, *size);
    streams->output_pos += *size;
    streams->UnCompressedSize += *size;
}

}  // namespace

std::size_t dcl_decode(std::span<std::uint8_t> output, std::span<const std::uint8_t> input) {
    if (input.size() > UINT32_MAX || output.size() > UINT32_MAX) return 0;
    // Zeroed so that a stream reaching back before its first byte reads zeros,
    // not whatever the heap held.
    std::unique_ptr<char[]> workArea(new (std::nothrow) char[kExplodeWorkAreaSize]());
    if (!workArea) return 0;

    ExplodeStreams streams;
    streams.input = input.data();
    streams.output = output.data();
    streams.input_left = static_cast<std::uint32_t>(input.size());
    streams.BufferSize = static_cast<std::uint32_t>(output.size());

    const unsigned int status =
        explode(&readStoredBytes, &writeDecodedBytes, workArea.get(), &streams);
    if (status != kDclNoError || streams.overflowed) return 0;
    return streams.UnCompressedSize;
}

}  // namespace kelvra::ventrix::comprsn
