// make_demo_art: draws the demo disc's artwork at build time, so the disc
// ships no binary files of unknown origin. Writes 8-bit palettized BMPs for
// the dialog (backdrop, logo, buttons) and the slide show, and 24-bit BMP
// frames that qelenc turns into the demo movie.
//   make_demo_art OUT_DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/base/file_io.h"
#include "common/cli/tool_messages.h"
#include "common/image/bmp.h"

namespace {

namespace fs = std::filesystem;

using kelvra::image::Rgb;

// Paints one pixel: for 8-bit images an index into the palette below,
// for 24-bit images a colour.
using IndexPainter = std::function<std::uint8_t(int x, int y)>;
using ColourPainter = std::function<Rgb(int x, int y)>;

// The demo's one palette: a blue ramp, a gold ramp, grey levels and white.
Rgb paletteColour(int index) {
    if (index < 64) return {0, static_cast<std::uint8_t>(index * 2), static_cast<std::uint8_t>(64 + index * 3)};
    if (index < 128) {
        const int i = index - 64;
        return {static_cast<std::uint8_t>(128 + i * 2), static_cast<std::uint8_t>(96 + i * 2),
                static_cast<std::uint8_t>(i)};
    }
    if (index < 255) {
        const auto v = static_cast<std::uint8_t>((index - 128) * 2);
        return {v, v, v};
    }
    return {255, 255, 255};
}

bool writeIndexed(const fs::path& file, int width, int height, const IndexPainter& paint) {
    std::vector<Rgb> palette;
    for (int i = 0; i < 256; ++i) palette.push_back(paletteColour(i));
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) indices.push_back(paint(x, y));
    const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
    return kelvra::writeFileAtomically(file, kelvra::image::encodeBmp8(w, h, indices, palette)).ok();
}

bool writeTrueColour(const fs::path& file, int width, int height, const ColourPainter& paint) {
    kelvra::image::RgbImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = paint(x, y);
            image.pixels.insert(image.pixels.end(), {c.r, c.g, c.b});
        }
    return kelvra::writeFileAtomically(file, kelvra::image::encodeBmp24(image)).ok();
}

// A framed plate in the gold ramp, lighter towards the top: the buttons.
IndexPainter plate(int width, int height, int shade) {
    return [=](int x, int y) -> std::uint8_t {
        if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) return 255;
        return static_cast<std::uint8_t>(64 + (shade + (height - y) * 20 / height) % 64);
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return kelvra::cli::usageError("make_demo_art", "no output folder", "usage: make_demo_art OUT_DIR\n");
    const fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out / "frames", ec);
    bool ok = true;
    ok &= writeIndexed(out / "backdrop.bmp", 640, 480,
                       [](int x, int y) { return static_cast<std::uint8_t>((x / 10 + y / 8) % 64); });
    ok &= writeIndexed(out / "logo.bmp", 160, 80, [](int x, int y) {
        const int dx = x - 80, dy = y - 40;
        return static_cast<std::uint8_t>(dx * dx / 4 + dy * dy < 1400 ? 64 + (x + y) % 64 : 200);
    });
    ok &= writeIndexed(out / "movie.bmp", 120, 40, plate(120, 40, 0));
    ok &= writeIndexed(out / "slides.bmp", 120, 40, plate(120, 40, 20));
    ok &= writeIndexed(out / "quit.bmp", 120, 40, plate(120, 40, 40));
    for (int n = 1; n <= 3; ++n) {
        ok &= writeIndexed(out / ("slide" + std::to_string(n) + ".bmp"), 320, 240, [n](int x, int y) {
            return static_cast<std::uint8_t>(((x / (8 * n)) + (y / (8 * n))) % 2 ? 128 + n * 30 : n * 20);
        });
    }
    for (int frame = 0; frame < 24; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%03d.bmp", frame);
        ok &= writeTrueColour(out / "frames" / name, 160, 120, [frame](int x, int y) {
            return Rgb{static_cast<std::uint8_t>((x * 2 + frame * 10) & 0xFF),
                       static_cast<std::uint8_t>((y * 2) & 0xFF),
                       static_cast<std::uint8_t>(((x + y) + frame * 5) & 0xFF)};
        });
    }
    if (!ok) return kelvra::cli::fail("make_demo_art", "cannot write into " + out.string());
    return 0;
}
