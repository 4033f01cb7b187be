// Writes the image fuzzer's seeds with the library's own writers: small BMP
// files of 8 and 24 bits, top-down and bottom-up, and RGB and palettized PNG
// files.
//   make_image_corpus OUT_DIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/base/byte_reader.h"
#include "common/base/file_io.h"
#include "common/cli/tool_messages.h"
#include "common/image/bmp.h"
#include "common/image/png.h"

namespace {

using namespace kelvra::image;

// Fills all w*h*3 bytes with i*13 + i/7, cut to 8 bits, so neighbouring bytes differ by 13, or by
// 14 where i+1 is a multiple of 7: bytes 0, 1 and 7 get 0, 13 and 92.
RgbImage pattern(std::uint32_t w, std::uint32_t h) {
    RgbImage image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = std::uint8_t(i * 13 + i / 7);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return kelvra::cli::usageError("make_image_corpus", "no output folder", "usage: make_image_corpus OUT_DIR\n");
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    // The error_code overload does not throw, and a folder that already exists is not an error.
    std::filesystem::create_directories(out, ec);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds;
    // A 3-pixel row holds 9 bytes, which BMP pads to 12, while an 8-pixel row holds 24 bytes and
    // needs no padding, so the seeds cover both row shapes.
    for (auto [w, h] : {std::pair{3u, 2u}, std::pair{8u, 5u}}) {
        const RgbImage image = pattern(w, h);
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        seeds.emplace_back("rgb" + size + ".bmp", encodeBmp24(image));
        auto topDown = encodeBmp24(image);
        // Offset 22 is the height field of the BMP info header that follows the 14-byte file
        // header, and a negative height marks top-down rows: h = 2 is stored as 0xFFFFFFFE.
        kelvra::storeUint32LE(&topDown[22], std::uint32_t(-std::int32_t(h)));
        seeds.emplace_back("top_down" + size + ".bmp", topDown);
        std::vector<Rgb> palette;
        // Sixteen colours, and every index below is i % 16, so each index points into the palette.
        for (unsigned i = 0; i < 16; ++i)
            palette.push_back({std::uint8_t(i * 16), std::uint8_t(255 - i), std::uint8_t(i)});
        std::vector<std::uint8_t> indices(std::size_t(w) * h);
        for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = std::uint8_t(i % 16);
        seeds.emplace_back("indexed" + size + ".bmp", encodeBmp8(w, h, indices, palette));
        // A PNG that fails to encode is only left out of the corpus, whereas a failed file write
        // ends the tool.
        if (auto png = encodeRgbPng(w, h, image.pixels)) seeds.emplace_back("rgb" + size + ".png", *png);
        // 768 bytes make 256 RGB triples, a full palette, of which the indices use only the first
        // 16.
        std::vector<std::uint8_t> triples(768);
        for (std::size_t i = 0; i < triples.size(); ++i) triples[i] = std::uint8_t(i);
        if (auto png = encodeIndexedPng(w, h, indices, triples)) seeds.emplace_back("indexed" + size + ".png", *png);
    }
    // Every seed is built in memory first, and the first write that fails stops the tool with its
    // message.
    for (const auto& [name, bytes] : seeds)
        if (auto ok = kelvra::writeFileAtomically(out / name, bytes); !ok)
            return kelvra::cli::fail("make_image_corpus", ok.error().message);
    return 0;
}
