// Picture input for the encoder: BMP and PNG files (read by common/image), a
// folder of them in name order, and raw RGB frames from a stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/base/result.h"
#include "tools/qelenc/colour_model.h"

namespace kelvra::tools::qelenc {

// By content: BMP or PNG; errors name the file.
kelvra::Result<RgbImage> readImage(const std::filesystem::path& path);

// The .bmp and .png files of a folder, sorted by name.
kelvra::Result<std::vector<std::filesystem::path>> listFrameFiles(const std::filesystem::path& folder);

// The next width x height x 3 bytes from `in`; nothing at a clean end of the
// stream, an error when it ends inside a frame.
kelvra::Result<std::optional<RgbImage>> readRawFrame(std::FILE* in, std::uint32_t width, std::uint32_t height);

}  // namespace kelvra::tools::qelenc
