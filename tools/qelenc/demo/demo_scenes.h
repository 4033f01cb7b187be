// The demo movie's content, computed: pictures per frame and the soundtrack.
// Shared by the generator and its test so the branch layout is stated once.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvra::tools::qelenc::demo {

inline constexpr std::uint32_t kWidth = 320;
inline constexpr std::uint32_t kHeight = 240;
inline constexpr std::uint32_t kRate = 15;                   // frames a second
inline constexpr std::uint32_t kFramesPerScene = 30;         // two seconds each
inline constexpr std::uint32_t kSceneCount = 3;              // one branch each
inline constexpr std::uint32_t kFrameCount = kFramesPerScene * kSceneCount;
inline constexpr std::uint32_t kSampleRate = 22050;

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // top row first, 3 bytes a pixel
};

// The picture of frame `frame` (0 to kFrameCount - 1).
Picture scenePicture(std::uint32_t frame);

// 16-bit mono PCM (little-endian) as long as the movie: one chord a scene,
// faded in and out so the branch cuts do not click.
std::vector<std::uint8_t> soundtrack();

}  // namespace kelvra::tools::qelenc::demo
