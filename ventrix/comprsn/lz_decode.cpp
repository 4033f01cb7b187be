// lz_decode: archive members in the shared LZ packed format, unpacked whole
// into the member's buffer by the common unpacker.
#include "common/lz/lz.h"
#include "ventrix/comprsn/imp_d.h"

namespace kelvra::ventrix::comprsn {

std::size_t lz_decode(std::span<std::uint8_t> output, std::span<const std::uint8_t> input) {
    if (input.empty()) return 0;
    const kelvra::lz::UnpackResult result = kelvra::lz::unpack(input, output);
    return result.ok() ? result.produced : 0;
}

}  // namespace kelvra::ventrix::comprsn
