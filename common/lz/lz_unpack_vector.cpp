// Unpacking into a growing buffer, for callers that know only an upper bound
// of the unpacked size. Kept apart from the unpacker so that the decompressor
// module, which allocates nothing, does not pull in the allocator.
#include <algorithm>

#include "common/lz/lz.h"

namespace kelvra::lz {

UnpackResult unpackToVector(std::span<const std::uint8_t> in, std::size_t maxSize,
                            std::vector<std::uint8_t>& out) {
    // The output grows by doubling so a small stream needs no large buffer.
    std::size_t capacity = std::min<std::size_t>(maxSize, std::max<std::size_t>(in.size() * 4, 4096));
    for (;;) {
        out.assign(capacity, 0);
        UnpackResult r = unpack(in.data(), in.size(), out.data(), out.size());
        if (r.status != UnpackStatus::OutputOverflow || capacity >= maxSize) {
            out.resize(r.produced);
            return r;
        }
        capacity = capacity > maxSize / 2 ? maxSize : capacity * 2;
    }
}

}  // namespace kelvra::lz
