// Luma plane reconstruction from decoded symbols: intra (5-bit samples
// predicted from the left in the first row and from above elsewhere), delta
// (changes to the previous plane), and the refinement of odd columns. Even
// columns carry the coded samples; odd columns are the average of their
// neighbours until refined. Used by the frame decoder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvra::qeldrv32::core {

// Both take width / 2 symbols per row (width >= 2), row by row.
void decodeIntraLuma(std::uint8_t* plane, std::uint32_t width, std::uint32_t height,
                     const std::uint8_t* symbols);
void decodeDeltaLuma(std::uint8_t* plane, std::uint32_t width, std::uint32_t height,
                     const std::uint8_t* symbols);

// Adds n refinement bytes (two streams: the sums of a and b) to the odd
// plane positions 1, 3, 5, ... four at a time with the doubled 32-bit group
// arithmetic; b is null for one stream. Targets past the plane are skipped.
void applyRefinements(std::uint8_t* plane, std::size_t planeSize, const std::uint8_t* a,
                      const std::uint8_t* b, std::size_t n);

}  // namespace kelvra::qeldrv32::core
