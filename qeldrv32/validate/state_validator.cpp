// Checks on what a host hands the module besides frames: a state block laid
// out by DrvCreate, and the packed 8-bit lookup table that DrvSetTable
// unpacks into the block without a bound of its own.
#include <string>
#include <vector>

#include "common/base/byte_reader.h"
#include "common/lz/lz.h"
#include "qeldrv32/core/frame_format.h"
#include "qeldrv32/qeldrv32.h"
#include "qeldrv32/validate/frame_validator.h"

namespace kelvra::qeldrv32::validate {

namespace {

// The scratch output size for validatePackedTable; a packed table is unpacked into exactly this
// much room.
constexpr std::size_t kPackedTableSize = 65536;

std::string num(std::uint64_t v) { return std::to_string(v); }

}  // namespace

// Every field is read as a 32-bit little-endian word, and only after the size check proves the
// header is readable. Dimensions are checked before the luma size and region sizes are computed
// from them, and the recorded total is compared before blockSize, so a wrong layout is reported
// first.
kelvra::Result<FrameParams> frameParamsOfState(const std::uint8_t* block, std::size_t blockSize) {
    if (!block || blockSize < kStateHeaderSize)
        return kelvra::makeError("state block of " + num(blockSize) + " bytes is shorter than its header");
    auto field = [&](std::size_t off) { return kelvra::loadUint32LE(block + off); };
    if (field(kOffHeaderSize) != kStateHeaderSize)
        return kelvra::makeError("state block mark " + num(field(kOffHeaderSize)) + " is not 60");
    const std::uint32_t width = field(kOffWidth), height = field(kOffHeight);
    if (auto dims = validateDimensions(width, height); !dims) return dims.error();
    const std::uint32_t version = field(kOffVersion), mode = field(kOffMode), flags = field(kOffFlags);
    if (!core::versionSupported(version))
        return kelvra::makeError("state version " + num(version) + " is above " + num(core::kMaxStreamVersion));
    if (mode < 2 || mode > 5) return kelvra::makeError("state mode " + num(mode) + " is outside 2..5");
    if (field(kOffLumaSize) != std::uint64_t(width) * height)
        return kelvra::makeError("state luma size " + num(field(kOffLumaSize)) + " is not width x height");
    const RegionSizes sizes = stateRegionSizes(width, height, mode, flags);
    if (field(kOffTotalSize) != sizes.total)
        return kelvra::makeError("state total size " + num(field(kOffTotalSize)) + " should be " + num(sizes.total));
    if (sizes.total > blockSize)
        return kelvra::makeError("state needs " + num(sizes.total) + " bytes, the block has " + num(blockSize));
    if (field(kOffLumaPlane) != kStateHeaderSize)
        return kelvra::makeError("state luma plane offset " + num(field(kOffLumaPlane)) + " is not 60");
    // The luma plane follows the header, and the chroma plane, when the layout has one, follows
    // the luma plane; with no chroma region the offset must be 0.
    const std::uint64_t chromaAt = sizes.chroma ? kStateHeaderSize + sizes.luma : 0;
    if (field(kOffChromaPlane) != chromaAt)
        return kelvra::makeError("state chroma plane offset " + num(field(kOffChromaPlane)) + " should be " +
                                 num(chromaAt));
    // workSize becomes width * height + 4, matching the layout.
    FrameParams params = FrameParams::forState(width, height, version, flags);
    // Without a chroma plane the decoder must never reach the chroma block.
    if (!sizes.chroma) params.flags |= kFlagLumaOnly;
    return params;
}

// Unpacks the whole table into a throwaway buffer and discards the bytes; only the unpack status
// matters, and its description is passed on in the error.
kelvra::Status validatePackedTable(const std::uint8_t* data, std::size_t size) {
    if (!data || size == 0) return kelvra::makeError("packed table is empty");
    std::vector<std::uint8_t> out(kPackedTableSize);
    const auto r = kelvra::lz::unpack(data, size, out.data(), out.size());
    if (!r.ok()) return kelvra::makeError(std::string("packed table: ") + kelvra::lz::describe(r.status));
    return kelvra::success();
}

}  // namespace kelvra::qeldrv32::validate
