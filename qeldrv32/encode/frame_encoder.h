// The Qel frame encoder: builds intra and delta frames from target planes and
// keeps the planes a decoder holds after each frame, so that a sequence of
// frames decodes exactly to what planes() reports. Used by the round-trip
// tests, qeltool's demo, the fuzz corpus, the benchmarks and the movie encoder.
#pragma once

#include <cstdint>
#include <vector>

#include "common/base/result.h"
#include "qeldrv32/encode/planes.h"

namespace kelvra::qeldrv32::encode {

enum class ChromaMode { None, Full, Block };

struct FrameOptions {
    bool intra = true;
    ChromaMode chroma = ChromaMode::Full;
    unsigned refinementStreams = 1;  // 0, 1 or 2; intra frames carry at most one
};

class FrameEncoder {
public:
    // Dimensions as the decoder allows them (width a multiple of 4, both >= 4);
    // version 0 to 4. Check ok() before encoding.
    FrameEncoder(std::uint32_t width, std::uint32_t height, std::uint32_t version);

    kelvra::Status ok() const;

    // One frame toward `target` (same dimensions). After it, planes() holds
    // what a decoder holds after decoding the frame with refinements.
    kelvra::Result<std::vector<std::uint8_t>> encode(const Planes& target, const FrameOptions& options);

    const Planes& planes() const { return m_planes; }
    std::uint32_t version() const { return m_version; }

private:
    kelvra::Result<std::vector<std::uint8_t>> encodeChroma(const Planes& target, ChromaMode mode);

    Planes m_planes;
    std::uint32_t m_version;
};

}  // namespace kelvra::qeldrv32::encode
