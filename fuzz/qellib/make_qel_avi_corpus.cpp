// Writes the seed corpus of the movie reader's fuzz target: small Qel AVI
// movies (with and without sound, palettes and branches) and a WAV file.
#include <cstdio>
#include <filesystem>

#include "common/base/file_io.h"
#include "common/lz/lz.h"
#include "qeldrv32/encode/frame_encoder.h"
#include "qellib/avi_writer.h"
#include "qellib/wave_file.h"

namespace {

// Encodes count frames with one encoder; a frame that fails to encode is dropped, so fewer than
// count may come back.
std::vector<std::vector<std::uint8_t>> frames(std::uint32_t width, std::uint32_t height, std::uint32_t version,
                                              std::uint32_t count) {
    kelvra::qeldrv32::encode::FrameEncoder encoder(width, height, version);
    std::vector<std::vector<std::uint8_t>> out;
    for (std::uint32_t f = 0; f < count; ++f) {
        auto target = kelvra::qeldrv32::encode::Planes::blank(width, height);
        // Luma is kept to 0..63, and each chroma word is built from two components in 0..31.
        for (std::size_t i = 0; i < target.luma.size(); ++i) target.luma[i] = std::uint8_t((i * 3 + f * 5) & 63);
        for (std::size_t i = 0; i < target.chroma.size(); ++i) target.chroma[i] = kelvra::qeldrv32::encode::chromaWord(i % 32, (i + f) % 32);
        kelvra::qeldrv32::encode::FrameOptions options;
        // Frames 0 and 3 are intra. Even frames use full chroma and odd frames use block chroma.
        options.intra = f % 3 == 0;
        options.chroma = f % 2 ? kelvra::qeldrv32::encode::ChromaMode::Block : kelvra::qeldrv32::encode::ChromaMode::Full;
        auto frame = encoder.encode(target, options);
        if (frame) out.push_back(std::move(*frame));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_qel_avi_corpus DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    for (std::uint32_t variant = 0; variant < 4; ++variant) {
        kelvra::qellib::QelAviContent c;
        // Variants give 16x8, 24x12, 32x16 and 40x20 movies with versions 1 to 4.
        c.width = 16 + 8 * variant;
        c.height = 8 + 4 * variant;
        c.version = variant + 1;
        c.frames = frames(c.width, c.height, c.version, 4);
        // Odd variants get branches starting at frames 0 and 2.
        if (variant % 2) c.branchStarts = {0, 2};
        if (variant >= 2) {
            kelvra::qellib::Palette palette{};
            // Bytes 0..767 cut to 8 bits, so the pattern repeats every 256.
            for (int i = 0; i < 768; ++i) palette[i] = std::uint8_t(i);
            c.palettes = {palette};
            // One lookup table of constant 7s, LZ-packed.
            c.lookups = {kelvra::lz::pack(std::vector<std::uint8_t>(kelvra::qellib::kLookupTableSize, 7))};
        }
        // Variant 2 is silent; the others carry 8 kHz mono 8-bit sound, one 534-byte chunk per
        // frame filled with the frame's index.
        if (variant != 2) {
            c.wave = kelvra::qellib::pcmFormat(8000, 1, 8);
            for (std::size_t f = 0; f < c.frames.size(); ++f) c.audio.emplace_back(534, std::uint8_t(f));
        }
        if (auto ok = kelvra::qellib::writeQelAvi(dir / ("movie" + std::to_string(variant) + ".avi"), c); !ok) {
            std::fprintf(stderr, "%s\n", ok.error().message.c_str());
            return 1;
        }
    }
    // 400 bytes of 16-bit stereo are 400 / (2*2) = 100 sample frames.
    const auto wav = kelvra::qellib::buildWave(kelvra::qellib::pcmFormat(11025, 2, 16), std::vector<std::uint8_t>(400, 3));
    // Unlike a movie write, this failure exits with 1 and no message.
    if (auto ok = kelvra::writeFileAtomically(dir / "sound.wav", wav); !ok) return 1;
    return 0;
}
