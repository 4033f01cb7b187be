// 24-bit BMP files for the window tests.
#include "tests/ventrix/frontend/qt/test_bitmaps.h"

#include "common/base/byte_writer.h"

namespace kelvra::ventrix::frontend::qt::test {

// Builds an uncompressed 24-bit BMP in memory. It writes a 14-byte file header and a 40-byte info
// header, 54 bytes before the pixels. Rows follow bottom-up, each pixel taken from `pixel` in
// blue, green, red order, with every row zero-padded to a multiple of four bytes.
std::vector<std::uint8_t> makeBmp24(int width, int height, const PixelFunction& pixel) {
    // Rounds the row up to four bytes: a width of 5 gives 15 bytes, then 16.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(height);
    kelvra::ByteWriter w;
    w.writeUint8('B');
    w.writeUint8('M');
    w.writeUint32LE(54 + pixelBytes);
    w.writeUint32LE(0);
    w.writeUint32LE(54);
    w.writeUint32LE(40);
    w.writeUint32LE(static_cast<std::uint32_t>(width));
    w.writeUint32LE(static_cast<std::uint32_t>(height));
    w.writeUint16LE(1);
    w.writeUint16LE(24);
    for (int i = 0; i < 6; ++i) w.writeUint32LE(0);
    // Starts from the last row, because a positive height marks bottom-up storage.
    for (int row = height - 1; row >= 0; --row) {
        std::uint32_t written = 0;
        for (int x = 0; x < width; ++x, written += 3) {
            const Rgb c = pixel(x, row);
            w.writeUint8(c.b);
            w.writeUint8(c.g);
            w.writeUint8(c.r);
        }
        for (; written < rowBytes; ++written) w.writeUint8(0);
    }
    return std::move(w.bytes());
}

}  // namespace kelvra::ventrix::frontend::qt::test
