// Fuzzes lz_decode: the first two bytes choose the output buffer's size, the
// rest is the packed stream.
#include <cstdint>
#include <vector>

#include "ventrix/comprsn/imp_d.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(data[0] | (data[1] << 8)));
    (void)kelvra::ventrix::comprsn::lz_decode(out, std::span<const std::uint8_t>(data + 2, size - 2));
    return 0;
}
