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

#include "common/base/file_io.h"
#include "common/cli/tool_messages.h"
#include "common/image/bmp.h"
#include "qellib/wave_file.h"
#include "tools/qelenc/demo/demo_scenes.h"

namespace {

namespace fs = std::filesystem;

int fail(const std::string& message) { return kelvra::cli::fail("demo_movie_source", message); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: demo_movie_source OUTDIR");
    const fs::path dir = argv[1];
    std::error_code ec;
    fs::create_directories(dir / "frames", ec);
    if (ec) return fail("cannot create " + (dir / "frames").string() + ": " + ec.message());
    for (std::uint32_t f = 0; f < kelvra::tools::qelenc::demo::kFrameCount; ++f) {
        char name[16];
        std::snprintf(name, sizeof name, "%04u.bmp", f);
        kelvra::tools::qelenc::demo::Picture picture = kelvra::tools::qelenc::demo::scenePicture(f);
        const kelvra::image::RgbImage image{picture.width, picture.height, std::move(picture.rgb)};
        if (auto ok = kelvra::writeFileAtomically(dir / "frames" / name, kelvra::image::encodeBmp24(image)); !ok)
            return fail(ok.error().message);
    }
    const auto format = kelvra::qellib::pcmFormat(kelvra::tools::qelenc::demo::kSampleRate, 1, 16);
    if (auto ok = kelvra::writeFileAtomically(dir / "sound.wav", kelvra::qellib::buildWave(format, kelvra::tools::qelenc::demo::soundtrack())); !ok)
        return fail(ok.error().message);
    return 0;
}
