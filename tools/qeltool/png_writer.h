// Minimal PNG encoding for qeltool decode: 8-bit RGB or 8-bit indexed with a
// palette, no interlace, filter 0 on every row, deflated with zlib.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/base/result.h"

namespace qeltool {

// rgb holds width * height * 3 bytes, rows top first.
kelvra::Result<std::vector<std::uint8_t>> encodeRgbPng(std::uint32_t width, std::uint32_t height,
                                                       std::span<const std::uint8_t> rgb);

// indices holds width * height bytes; palette holds 256 RGB triples.
kelvra::Result<std::vector<std::uint8_t>> encodeIndexedPng(std::uint32_t width, std::uint32_t height,
                                                           std::span<const std::uint8_t> indices,
                                                           std::span<const std::uint8_t> palette);

}  // namespace qeltool
