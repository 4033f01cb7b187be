// 8-bit palettes for Qel movies: a palette block as the movie stores it and
// the packed mode-3 lookup table that maps every decoder colour to the
// nearest palette entry.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/base/result.h"
#include "qellib/avi_layout.h"

namespace kelvra::tools::qelenc {

// 256 RGB triples (768 bytes) as a palette block. Version 3 stores 6-bit
// components (the player scales them back by 4); the flag keeps entry 255 as
// given (clear: the player shows it as white).
kelvra::Result<qellib::Palette> paletteFromRgb(std::span<const std::uint8_t> triples, std::uint32_t version);

// The 65,536-byte table for `palette` (as stored), LZ-packed. Entry 255 is
// avoided when the player will show it as white.
std::vector<std::uint8_t> packedLookupFor(const qellib::Palette& palette, std::uint32_t version);

}  // namespace kelvra::tools::qelenc
