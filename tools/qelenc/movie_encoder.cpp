// The movie encoder (see movie_encoder.h).
#include "tools/qelenc/movie_encoder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "qellib/avi_writer.h"
#include "tools/qelenc/palette_table.h"

namespace kelvra::tools::qelenc {

namespace {
// Share of 2x2 chroma blocks that must be uniform for Auto to choose block mode.
constexpr double kFlatShareForBlockMode = 0.9;
// On delta frames, pictures taller than this get full chroma even when block mode was asked for.
constexpr std::uint32_t kMaxBlockModeHeight = 1027;
}

MovieEncoder::MovieEncoder(std::uint32_t width, std::uint32_t height, EncoderOptions options)
    : m_width(width), m_height(height), m_options(std::move(options)), m_encoder(width, height, m_options.version) {}

// Checks the frame encoder's state and the options; addFrame does not repeat these checks, so
// callers should call this before adding frames.
kelvra::Status MovieEncoder::ok() const {
    if (auto status = m_encoder.ok(); !status) return status;
    if (m_options.rate == 0 || m_options.scale == 0) return kelvra::makeError("the frame rate must be positive");
    if (m_options.keyInterval == 0) return kelvra::makeError("the key-frame interval must be at least 1");
    if (m_options.refinementStreams > 2) return kelvra::makeError("at most two refinement streams");
    if (m_options.palettes.size() > 256) return kelvra::makeError("at most 256 palettes");
    for (const auto& [frame, number] : m_options.paletteChanges)
        if (number >= m_options.palettes.size())
            return kelvra::makeError("frame " + std::to_string(frame) + " names palette " + std::to_string(number) +
                                     " of " + std::to_string(m_options.palettes.size()));
    return kelvra::success();
}

bool MovieEncoder::isKeyFrame(std::uint32_t frame) const {
    // After ok() passes, keyInterval is non-zero, and frame 0 is always a key frame. With interval
    // 30 and a branch at 45, frames 0, 30, 45 and 60 are intra.
    if (frame % m_options.keyInterval == 0) return true;
    const auto& starts = m_options.branchStarts;
    return std::find(starts.begin(), starts.end(), frame) != starts.end();
}

qeldrv32::encode::ChromaMode MovieEncoder::chooseChroma(const qeldrv32::encode::Planes& target, bool intra) const {
    using qeldrv32::encode::ChromaMode;
    if (intra) return ChromaMode::Full;
    // Compared with the chroma of the picture the frame encoder last reconstructed; an exact match
    // sends no chroma at all.
    if (target.chroma == m_encoder.planes().chroma) return ChromaMode::None;
    if (m_options.chroma == ChromaChoice::Full || m_height > kMaxBlockModeHeight) return ChromaMode::Full;
    if (m_options.chroma == ChromaChoice::Block) return ChromaMode::Block;
    const std::uint32_t cw = m_width / 2;
    std::size_t flat = 0, blocks = 0;
    // The indexing treats chroma as width/2 wide with (height+1)/2 rows, and steps of two visit
    // 2x2 chroma blocks, each 4x4 pixels. For 320x240 that is 60 rows of 80 blocks, 4800 in all.
    for (std::uint32_t by = 0; by + 1 < (m_height + 1) / 2; by += 2)
        for (std::uint32_t bx = 0; bx < cw; bx += 2, ++blocks) {
            const auto* row0 = &target.chroma[std::size_t(by) * cw + bx];
            const auto* row1 = row0 + cw;
            flat += row0[0] == row0[1] && row0[0] == row1[0] && row0[0] == row1[1];
        }
    // With 4800 blocks, at least 4320 must be flat. With no blocks, as in very small pictures, the
    // result is full.
    return blocks && flat >= kFlatShareForBlockMode * double(blocks) ? ChromaMode::Block : ChromaMode::Full;
}

kelvra::Result<FrameReport> MovieEncoder::addFrame(const RgbImage& image) {
    if (image.width != m_width || image.height != m_height)
        return kelvra::makeError("frame " + std::to_string(m_frames.size()) + " is " + std::to_string(image.width) +
                                 " x " + std::to_string(image.height) + ", the movie " + std::to_string(m_width) +
                                 " x " + std::to_string(m_height));
    const auto target = planesFromRgb(image);
    FrameReport report;
    // Decided from the index this frame will get, which is the number of frames encoded so far.
    report.intra = isKeyFrame(frameCount());
    report.chroma = chooseChroma(target, report.intra);
    qeldrv32::encode::FrameOptions options;
    options.intra = report.intra;
    options.chroma = report.chroma;
    options.refinementStreams = m_options.refinementStreams;
    auto frame = m_encoder.encode(target, options);
    if (!frame) return frame.error();
    report.bytes = frame->size();
    m_frames.push_back(std::move(*frame));
    // Error is measured against the encoder's reconstruction after this frame, converted back to
    // RGB. m_samples counts bytes, three per pixel.
    m_squaredError += squaredError(rgbFromPlanes(m_encoder.planes()), image);
    m_samples += image.pixels.size();
    return report;
}

double MovieEncoder::psnr() const {
    // No frames yet and an exact match both give 99 dB instead of dividing by a zero error.
    if (m_samples == 0 || m_squaredError == 0) return 99.0;
    const double mse = double(m_squaredError) / double(m_samples);
    // For example, a mean squared error of 6.5 gives 10 * log10(65025 / 6.5), about 40.0 dB.
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

kelvra::Result<qellib::QelAviContent> MovieEncoder::finish(const std::optional<QELWAVEFORMAT>& format,
                                                           std::span<const std::uint8_t> samples) {
    qellib::QelAviContent content;
    content.width = m_width;
    content.height = m_height;
    content.version = m_options.version;
    content.rate = m_options.rate;
    content.scale = m_options.scale;
    content.branchStarts = m_options.branchStarts;
    content.palettes = m_options.palettes;
    for (const auto& palette : content.palettes) content.lookups.push_back(packedLookupFor(palette, m_options.version));
    if (!content.palettes.empty()) {
        auto changes = m_options.paletteChanges;
        std::sort(changes.begin(), changes.end());
        // Frames before the first change use palette 0. Sorted changes are applied in frame order,
        // each writing from its frame to the end, so the latest start wins; for two changes at the
        // same frame, the higher number sorts last and wins.
        content.framePalettes.assign(frameCount(), 0);
        for (const auto& [first, number] : changes)
            for (std::uint32_t f = first; f < frameCount(); ++f) content.framePalettes[f] = number;
    }
    if (format) {
        content.wave = *format;
        const std::uint32_t align = format->nBlockAlign;
        // 8-bit PCM is unsigned with silence at 0x80; other depths are signed with silence at 0.
        const std::uint8_t silence = format->wBitsPerSample == 8 ? 0x80 : 0;
        const auto sampleAt = [&](std::uint64_t frame) {
            // The first sample of a frame, rounded down: at 22050 Hz and 15 frames a second, frame
            // 1 starts at sample 1470. Since each chunk ends where the next begins, the chunks
            // together cover the sound without gaps.
            return frame * format->nSamplesPerSec * m_options.scale / m_options.rate;
        };
        for (std::uint32_t f = 0; f < frameCount(); ++f) {
            // At least one sample per frame, so a frame rate above the sample rate still gives
            // every frame a non-empty chunk.
            const std::uint64_t first = sampleAt(f), count = std::max<std::uint64_t>(1, sampleAt(f + 1) - first);
            std::vector<std::uint8_t> chunk(count * align, silence);
            const std::uint64_t from = first * align;
            // Chunks past the end of the sound stay silent, and a chunk across the end is copied
            // in part and then padded. Sound longer than the movie is cut off.
            if (from < samples.size())
                std::copy_n(samples.begin() + std::ptrdiff_t(from),
                            std::min<std::uint64_t>(chunk.size(), samples.size() - from), chunk.begin());
            content.audio.push_back(std::move(chunk));
        }
    }
    content.frames = std::move(m_frames);
    // The encoder holds no frames after finish, so frameCount() is zero afterwards.
    m_frames.clear();
    return content;
}

}  // namespace kelvra::tools::qelenc
