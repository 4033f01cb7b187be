// Builds the StateView of a block from its header fields.
#include "qeldrv32/core/state_block.h"

namespace kelvra::qeldrv32::core {

// Region sizes are recomputed from width, height, mode and flags rather than read from the header.
// The chroma pointer is set only when both the stored offset and the computed size are nonzero.
StateView viewState(void* block) {
    StateView v;
    v.block = static_cast<std::uint8_t*>(block);
    v.version = loadField(block, kOffVersion);
    v.width = loadField(block, kOffWidth);
    v.height = loadField(block, kOffHeight);
    v.mode = loadField(block, kOffMode);
    v.flags = loadField(block, kOffFlags);
    const RegionSizes sizes = stateRegionSizes(v.width, v.height, v.mode, v.flags);
    v.lumaSize = static_cast<std::size_t>(sizes.luma);
    v.luma = v.block + loadField(block, kOffLumaPlane);
    const std::uint32_t chromaOffset = loadField(block, kOffChromaPlane);
    if (chromaOffset != 0 && sizes.chroma != 0) {
        v.chroma = v.block + chromaOffset;
        v.chromaSize = static_cast<std::size_t>(sizes.chroma);
    }
    v.workSize = static_cast<std::size_t>(sizes.work);
    // The work buffer is found as header plus luma plus chroma sizes. The computed chroma size
    // counts even when the view has no chroma pointer.
    v.work = v.block + kStateHeaderSize + v.lumaSize + static_cast<std::size_t>(sizes.chroma);
    v.table = loadTableAddress(block);
    return v;
}

}  // namespace kelvra::qeldrv32::core
