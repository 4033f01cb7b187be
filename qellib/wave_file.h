// WAV files: reading a PCM RIFF WAVE file (its format and sample data) for
// the WAV stream handler and qelenc, and writing one (tests, the demo movie).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/base/result.h"
#include "qellib/wave_format.h"

namespace kelvra::qellib {

struct WaveData {
    QELWAVEFORMAT format;
    std::size_t dataOffset = 0;  // where the samples start in the file
    std::size_t dataSize = 0;    // whole sample frames only
};

// Finds `fmt ` and `data` in a RIFF WAVE file held in memory; refuses
// anything but PCM and any chunk that does not fit the file.
kelvra::Result<WaveData> readWave(std::span<const std::uint8_t> file);

// A complete WAV file holding `samples` in `format`.
std::vector<std::uint8_t> buildWave(const QELWAVEFORMAT& format, std::span<const std::uint8_t> samples);

// A consistent PCM format from its three numbers.
QELWAVEFORMAT pcmFormat(std::uint32_t samplesPerSecond, std::uint16_t channels, std::uint16_t bitsPerSample);

}  // namespace kelvra::qellib
