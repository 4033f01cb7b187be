// The 16-byte PCM wave format shared by movies, WAV files and the sound
// output: the layout of WAVEFORMAT plus wBitsPerSample, as stream handlers
// expose it to Sunvel (the first 16 bits are the format tag Sunvel switches).
#pragma once

#include <cstdint>
#include <span>

#include "common/base/byte_writer.h"
#include "common/base/result.h"

struct QELWAVEFORMAT {
    std::uint16_t wFormatTag = 0;  // 1 = PCM
    std::uint16_t nChannels = 0;
    std::uint32_t nSamplesPerSec = 0;
    std::uint32_t nAvgBytesPerSec = 0;
    std::uint16_t nBlockAlign = 0;
    std::uint16_t wBitsPerSample = 0;
};
static_assert(sizeof(QELWAVEFORMAT) == 16, "the wave format is exchanged as 16 bytes");

namespace kelvra::qellib {

inline constexpr std::uint16_t kWaveFormatPcm = 1;

// Reads a PCM format from the start of a `fmt ` or `strf` chunk (16 bytes, or
// 18 and more for WAVEFORMATEX) and checks that its fields agree.
kelvra::Result<QELWAVEFORMAT> parsePcmFormat(std::span<const std::uint8_t> chunk);

// Appends the format's 16 bytes, the layout parsePcmFormat reads.
void writePcmFormat(kelvra::ByteWriter& w, const QELWAVEFORMAT& f);

}  // namespace kelvra::qellib
