// A moving, colourful test picture and the frame plan that goes with it:
// used wherever a realistic sample sequence is needed (qeltool demo, the
// benchmarks, the fuzz seed corpus).
#pragma once

#include <cstdint>

#include "qeldrv32/encode/frame_encoder.h"
#include "qeldrv32/encode/planes.h"

namespace kelvra::qeldrv32::encode {

// Smooth luma waves and a rotating hue field that drift with `frame`.
Planes demoPicture(std::uint32_t width, std::uint32_t height, unsigned frame);

// Intra every `intraInterval` frames, deltas between; chroma cycles through
// full, block and none; deltas alternate one and two refinement streams.
FrameOptions demoFrameOptions(unsigned frame, unsigned intraInterval = 10);

}  // namespace kelvra::qeldrv32::encode
