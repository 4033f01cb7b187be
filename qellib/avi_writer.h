// Writes a Qel AVI movie in the layout the reader expects (plain AVI 1.0 with
// the Qel extension in the video stream's strd, interleaved sound, idx1).
// Used by qelenc and the round-trip tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "common/base/result.h"
#include "qellib/avi_layout.h"

namespace kelvra::qellib {

// The whole file; refuses content that breaks the layout's rules (branch
// starts, palette numbers, one audio chunk a frame, empty frames, 4 GB).
kelvra::Result<std::vector<std::uint8_t>> buildQelAvi(const QelAviContent& content);

// buildQelAvi, written so that a failure leaves any earlier file in place.
kelvra::Status writeQelAvi(const std::filesystem::path& path, const QelAviContent& content);

}  // namespace kelvra::qellib
