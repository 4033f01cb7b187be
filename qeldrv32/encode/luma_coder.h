// Luma coding for the frame encoder: turns a target luma plane into the
// symbol stream (intra or delta) and the odd-column refinements, and carries
// the decoder's plane forward exactly as decoding the frame will leave it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kelvra::qeldrv32::encode {

struct LumaCoding {
    std::vector<std::uint8_t> symbols;      // height * width / 2, one per even column
    std::vector<std::uint8_t> refinements;  // one value 0..31 per odd column (plane order)
};

// Intra: even columns take level / 2 as their 5-bit sample; `plane` becomes
// the decoded picture (refinements applied).
LumaCoding codeIntraLuma(std::span<const std::uint8_t> target, std::uint32_t width,
                         std::uint32_t height, std::vector<std::uint8_t>& plane);

// Delta against `plane` (the decoder's current levels), updated in place.
LumaCoding codeDeltaLuma(std::span<const std::uint8_t> target, std::uint32_t width,
                         std::uint32_t height, std::vector<std::uint8_t>& plane);

// Refinement bytes actually worth sending: trailing zeros dropped, length even.
std::size_t usefulRefinementLength(std::span<const std::uint8_t> refinements);

}  // namespace kelvra::qeldrv32::encode
