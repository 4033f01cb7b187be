// The byte-oriented LZ packed format shared by archive members, Qel frame
// streams and packed 8-bit colour tables. A stream is a run of commands with
// no header; each copy reaches back into the output already produced and may
// overlap itself. Commands (op is the first byte):
//   0xxxxxxx  op b1         literals op&3, offset ((op&0x60)<<3)+b1+1, length ((op>>2)&7)+3
//   10xxxxxx  op b1 b2      literals b1>>6, offset ((b1&0x3F)<<8)+b2+1, length (op&0x3F)+4
//   110xxxxx  op b1 b2 b3   literals op&3, offset ((op&0x10)<<12)+(b1<<8)+b2+1,
//                           length ((op&0x0C)<<6)+b3+5
//   111xxxxx  (op < 0xFC)   literals ((op&0x1F)<<2)+4, no copy
//   0xFC..0xFF              literals op&3, then the stream ends
// Literals follow the command's parameter bytes and are copied before the copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kelvra::lz {

enum class UnpackStatus {
    Ok,              // the end command was reached
    TruncatedInput,  // the input ran out before the end command
    OutputOverflow,  // a literal run or copy would pass the output capacity
    BadDistance,     // a copy reaches back before the start of the output
};

const char* describe(UnpackStatus status);

struct UnpackResult {
    UnpackStatus status = UnpackStatus::Ok;
    std::size_t produced = 0;  // bytes written to the output
    std::size_t consumed = 0;  // bytes of input read, the end command included
    bool ok() const { return status == UnpackStatus::Ok; }
};

// Unpacks one stream. Never reads past in + inSize nor writes past
// out + outCapacity; on failure `produced` bytes of output are valid. Bytes
// beyond `produced`, inside the capacity, may have been used as scratch.
UnpackResult unpack(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                    std::size_t outCapacity);

inline UnpackResult unpack(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    return unpack(in.data(), in.size(), out.data(), out.size());
}

// Unpacks into a new buffer of at most maxSize bytes.
UnpackResult unpackToVector(std::span<const std::uint8_t> in, std::size_t maxSize,
                            std::vector<std::uint8_t>& out);

struct PackOptions {
    int maxChainLength = 256;  // hash-chain candidates tried per position
    bool lazyMatching = true;  // try one position ahead before taking a match
};

// Packs data into one stream that unpacks to exactly data (ending with an
// end command). Uses every command form.
std::vector<std::uint8_t> pack(std::span<const std::uint8_t> data, const PackOptions& options = {});

}  // namespace kelvra::lz
