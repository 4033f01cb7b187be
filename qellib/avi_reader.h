// Reads a Qel AVI movie from memory: walks the RIFF tree, checks every chunk,
// index entry and extension field against the file, and reports frames,
// branches, palettes and sound. Refuses anything that does not fit with an
// error naming the bad value; never reads outside the given bytes.
// Used by the Qel stream handler, qeltool and the fuzz target.
#pragma once

#include <cstdint>
#include <span>

#include "common/base/result.h"
#include "qellib/avi_layout.h"

namespace kelvra::qellib {

kelvra::Result<QelAviInfo> readQelAvi(std::span<const std::uint8_t> file);

}  // namespace kelvra::qellib
