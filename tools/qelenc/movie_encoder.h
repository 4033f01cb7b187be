// The movie encoder behind qelenc: RGB frames in, a Qel AVI movie's content
// out. Chooses per frame intra or delta (intra at the first frame, at every
// key-frame interval and at every branch start), and the chroma coding: full
// on key frames, none when the colour is unchanged, otherwise block or full
// by how much of the picture is flat in 4 x 4 blocks. Keeps the PSNR of the
// decoded result against the input.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/base/result.h"
#include "qeldrv32/encode/frame_encoder.h"
#include "qellib/avi_layout.h"
#include "tools/qelenc/colour_model.h"

namespace kelvra::tools::qelenc {

enum class ChromaChoice { Auto, Full, Block };

struct EncoderOptions {
    std::uint32_t rate = 15;  // frames per `scale` seconds
    std::uint32_t scale = 1;
    std::uint32_t version = 4;
    std::uint32_t keyInterval = 30;
    std::vector<std::uint32_t> branchStarts{0};
    unsigned refinementStreams = 1;
    ChromaChoice chroma = ChromaChoice::Auto;
    std::vector<qellib::Palette> palettes;
    // (first frame, palette number) pairs: the palette in force from that frame on.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> paletteChanges;
};

struct FrameReport {
    bool intra = false;
    qeldrv32::encode::ChromaMode chroma = qeldrv32::encode::ChromaMode::Full;
    std::size_t bytes = 0;
};

class MovieEncoder {
public:
    MovieEncoder(std::uint32_t width, std::uint32_t height, EncoderOptions options);

    kelvra::Status ok() const;
    kelvra::Result<FrameReport> addFrame(const RgbImage& image);
    // The movie with `samples` (in `format`) cut into one chunk a frame;
    // sound shorter than the movie is padded with silence.
    kelvra::Result<qellib::QelAviContent> finish(const std::optional<QELWAVEFORMAT>& format,
                                                 std::span<const std::uint8_t> samples);

    std::uint32_t frameCount() const { return static_cast<std::uint32_t>(m_frames.size()); }
    // Peak signal-to-noise ratio over every frame so far, in dB (99 when exact).
    double psnr() const;

private:
    bool isKeyFrame(std::uint32_t frame) const;
    qeldrv32::encode::ChromaMode chooseChroma(const qeldrv32::encode::Planes& target, bool intra) const;

    std::uint32_t m_width, m_height;
    EncoderOptions m_options;
    qeldrv32::encode::FrameEncoder m_encoder;
    std::vector<std::vector<std::uint8_t>> m_frames;
    std::uint64_t m_squaredError = 0;
    std::uint64_t m_samples = 0;
};

}  // namespace kelvra::tools::qelenc
