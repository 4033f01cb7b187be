// The 256-byte luma curve handed to the decompressor, from the Brightness
// trackbar (32 darkens, 64 is the identity capped at 253, 128 lightens).
#pragma once

#include <array>
#include <cstdint>

namespace kelvra::sunvel::player {

using BrightnessTable = std::array<std::uint8_t, 256>;

BrightnessTable buildBrightnessTable(int brightness);

}  // namespace kelvra::sunvel::player
