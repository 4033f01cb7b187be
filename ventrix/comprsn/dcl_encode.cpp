// dcl_encode: the library's implode behind a memory-to-memory interface.
#include "ventrix/comprsn/dcl_encode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "ventrix/comprsn/dcl_library.h"

namespace kelvra::ventrix::comprsn {
namespace {

// State handed to implode as its param. The read callback advances inputPos through input, and the
// write callback appends packed chunks to output.
struct ImplodeStreams {
    std::span<const std::uint8_t> input;
    std::size_t inputPos = 0;
    std::vector<std::uint8_t> output;
};

// implode keeps asking for the rest of its block and subtracts what we return
// from *size itself, so *size must be left alone here.
unsigned int readPlainBytes(char* buffer, unsigned int* size, void* param) {
    auto* streams = static_cast<ImplodeStreams*>(param);
    // left is the unread part of the input. Once it is zero the callback returns 0 and copies
    // nothing.
    const std::size_t left = streams->input.size() - streams->inputPos;
    // Never copies more than implode asked for or more than remains, e.g. a 4096-byte request with
    // 100 bytes left copies 100.
    const auto count = static_cast<unsigned int>(std::min<std::size_t>(*size, left));
    if (count != 0) std::memcpy(buffer, streams->input.data() + streams->inputPos, count);
    streams->inputPos += count;
    return count;
}

void writePackedBytes(char* buffer, unsigned int* size, void* param) {
    auto* streams = static_cast<ImplodeStreams*>(param);
    // Each packed chunk is appended as it arrives, so output grows with no preset limit.
    streams->output.insert(streams->output.end(), buffer, buffer + *size);
}

}  // namespace

kelvra::Result<std::vector<std::uint8_t>> dcl_encode(std::span<const std::uint8_t> data,
                                                    const DclEncodeOptions& options) {
    unsigned int dictionarySize = options.dictionarySize;
    // Only the three dictionary sizes implode takes are accepted, and they are checked before any
    // work area is allocated.
    if (dictionarySize != 1024 && dictionarySize != 2048 && dictionarySize != 4096)
        return kelvra::makeError("DCL dictionary size " + std::to_string(dictionarySize) +
                                 " is not 1024, 2048 or 4096");
    // Maps the enum onto the library's literal-mode constants, so any value other than Ascii
    // becomes binary.
    unsigned int mode = options.mode == DclLiteralMode::Ascii ? kDclAscii : kDclBinary;

    // The work area is zero-filled, and nothrow turns an allocation failure into an error result
    // instead of an exception.
    std::unique_ptr<char[]> workArea(new (std::nothrow) char[kImplodeWorkAreaSize]());
    if (!workArea) return kelvra::makeError("no memory for the DCL work area");

    ImplodeStreams streams;
    streams.input = data;
    // Mode and dictionary size go by pointer, as implode's signature takes them.
    const unsigned int status = implode(&readPlainBytes, &writePackedBytes, workArea.get(),
                                        &streams, &mode, &dictionarySize);
    // Any status other than kDclNoError is an error, reported with its numeric code.
    if (status != kDclNoError)
        return kelvra::makeError("implode failed with code " + std::to_string(status));
    return std::move(streams.output);
}

}  // namespace kelvra::ventrix::comprsn
