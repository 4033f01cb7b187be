// Picks the decoder by the file's signature (see image_file.h).
#include "common/image/image_file.h"

#include "common/image/bmp.h"
#include "common/image/png.h"

namespace kelvra::image {

Result<RgbImage> decodeImage(std::span<const std::uint8_t> file) {
    if (looksLikeBmp(file)) return decodeBmp(file);
    if (looksLikePng(file)) return decodePng(file);
    return makeError("neither a BMP nor a PNG file");
}

}  // namespace kelvra::image
