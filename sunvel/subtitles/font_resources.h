// The two subtitle font resources built into the programs. Their bytes are
// produced by tools/fontgen and kept in generated/font_resources.cpp.
#pragma once

#include <cstdint>
#include <span>

namespace kelvra::sunvel::subtitles {

std::span<const std::uint8_t> smallFontResource();
std::span<const std::uint8_t> largeFontResource();

}  // namespace kelvra::sunvel::subtitles
