// Picture input for the encoder: BMP files (8-bit palettized, 24- and 32-bit
// uncompressed), PNG files (8-bit grey, grey+alpha, RGB, RGBA and palettized,
// not interlaced; alpha is ignored), a folder of them in name order, and raw
// RGB frames from a stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "common/base/result.h"
#include "tools/qelenc/colour_model.h"

namespace qelenc {

kelvra::Result<RgbImage> decodeBmp(std::span<const std::uint8_t> file);
kelvra::Result<RgbImage> decodePng(std::span<const std::uint8_t> file);
// By content: BMP or PNG.
kelvra::Result<RgbImage> readImage(const std::filesystem::path& path);

// The .bmp and .png files of a folder, sorted by name.
kelvra::Result<std::vector<std::filesystem::path>> listFrameFiles(const std::filesystem::path& folder);

// The next width x height x 3 bytes from `in`; nothing at a clean end of the
// stream, an error when it ends inside a frame.
kelvra::Result<std::optional<RgbImage>> readRawFrame(std::FILE* in, std::uint32_t width, std::uint32_t height);

}  // namespace qelenc
