// Fuzzes the BMP and PNG readers with whole files. A picture that reads
// back is written again as BMP and as PNG and read once more: it must come
// back unchanged, so the writers are checked against the readers too.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "common/image/bmp.h"
#include "common/image/image_file.h"
#include "common/image/png.h"

namespace {

// Writing and reading again costs time in proportion to the picture; big
// ones are read only.
constexpr std::size_t kMaxRoundTripPixels = 64 * 1024;

void expectSame(const kelvra::image::RgbImage& a, const kelvra::Result<kelvra::image::RgbImage>& b) {
    if (!b || b->width != a.width || b->height != a.height || b->pixels != a.pixels) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvra::image;
    const std::span<const std::uint8_t> file(data, size);
    (void)readBmpHeaders(file);
    auto image = decodeImage(file);
    if (!image) return 0;
    if (image->pixels.size() != std::size_t(image->width) * image->height * 3) std::abort();
    if (std::size_t(image->width) * image->height > kMaxRoundTripPixels) return 0;
    expectSame(*image, decodeBmp(encodeBmp24(*image)));
    auto png = encodeRgbPng(image->width, image->height, image->pixels);
    if (!png) std::abort();
    expectSame(*image, decodePng(*png));
    return 0;
}
