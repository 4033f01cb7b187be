// One frame into the planes of a state: chroma first (unless the state is
// luma only or the frame carries none), then intra or delta luma with its
// refinements. Every write stays inside the state's planes and work buffer
// whatever the frame holds; reads trust the frame (hosts that cannot trust
// their frames validate them first). Used by DrvDecompress.
#pragma once

#include <cstdint>

#include "qeldrv32/core/state_block.h"

namespace kelvra::qeldrv32::core {

// Bit 0 of quick skips the luma refinement streams. The frame is not const:
// version-4 chroma tables are converted in place.
void decodeFrame(const StateView& state, std::uint8_t* frame, std::uint32_t quick);

}  // namespace kelvra::qeldrv32::core
