// Whole-file reading and safe whole-file writing: a file is written next to
// its target under a temporary name and renamed over it only when complete,
// so a failure never leaves a half-written file in place of a good one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "common/base/result.h"

namespace kelvra {

Result<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path);
Status writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> data);

}  // namespace kelvra
