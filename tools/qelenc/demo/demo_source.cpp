// demo_movie_source: generates the pictures and sound of the demo disc's
// movie: three short scenes, one per branch, each with its own colours,
// motion and tone, written as numbered 24-bit BMP files and one PCM WAV file
// for qelenc to encode at build time.
//
// usage: demo_movie_source OUTDIR  (writes OUTDIR/frames/NNNN.bmp, OUTDIR/sound.wav)
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/base/byte_writer.h"
#include "common/base/file_io.h"
#include "qellib/wave_file.h"
#include "tools/qelenc/demo/demo_scenes.h"

namespace {

namespace fs = std::filesystem;

// A bottom-up 24-bit BMP of an RGB picture.
std::vector<std::uint8_t> bmpOf(const demo::Picture& picture) {
    const std::uint32_t stride = (picture.width * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = stride * picture.height;
    kelvra::ByteWriter out;
    out.writeText("BM");
    out.writeUint32LE(54 + pixelBytes);
    out.writeUint32LE(0);
    out.writeUint32LE(54);
    out.writeUint32LE(40);
    out.writeUint32LE(picture.width);
    out.writeUint32LE(picture.height);
    out.writeUint16LE(1);
    out.writeUint16LE(24);
    out.writeUint32LE(0);
    out.writeUint32LE(pixelBytes);
    out.writeZeros(16);
    for (std::uint32_t row = picture.height; row-- > 0;) {
        const std::uint8_t* p = &picture.rgb[std::size_t(row) * picture.width * 3];
        for (std::uint32_t x = 0; x < picture.width; ++x, p += 3) {
            out.writeUint8(p[2]);
            out.writeUint8(p[1]);
            out.writeUint8(p[0]);
        }
        out.writeZeros(stride - picture.width * 3);
    }
    return std::move(out.bytes());
}

int fail(const std::string& message) {
    std::fprintf(stderr, "demo_movie_source: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: demo_movie_source OUTDIR");
    const fs::path dir = argv[1];
    std::error_code ec;
    fs::create_directories(dir / "frames", ec);
    if (ec) return fail("cannot create " + (dir / "frames").string() + ": " + ec.message());
    for (std::uint32_t f = 0; f < demo::kFrameCount; ++f) {
        char name[16];
        std::snprintf(name, sizeof name, "%04u.bmp", f);
        if (auto ok = kelvra::writeFileAtomically(dir / "frames" / name, bmpOf(demo::scenePicture(f))); !ok)
            return fail(ok.error().message);
    }
    const auto format = qellib::pcmFormat(demo::kSampleRate, 1, 16);
    if (auto ok = kelvra::writeFileAtomically(dir / "sound.wav", qellib::buildWave(format, demo::soundtrack())); !ok)
        return fail(ok.error().message);
    return 0;
}
