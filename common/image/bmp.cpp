// BMP reading and writing (see bmp.h). Every field read from a file is
// checked against the file's length before it is used as a size or offset.
#include "common/image/bmp.h"

#include <algorithm>
#include <string>

#include "common/base/byte_reader.h"
#include "common/base/byte_writer.h"

namespace kelvra::image {

namespace {

constexpr std::uint32_t kNoCompression = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots an inch

// Takes 64-bit values so decodeBmp can pass the negated height of a top-down file without
// overflow: a height of INT32_MIN becomes 2147483648 and fails the kMaxImageSide test instead of
// wrapping.
Status checkSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return makeError("picture size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range");
    return success();
}

// The colour table after the information header: `count` BGR quads.
Result<std::vector<Rgb>> readColourTable(std::span<const std::uint8_t> file, std::uint32_t infoSize,
                                         std::uint32_t count) {
    // The start is computed in 64 bits so a large infoSize cannot wrap. The room left is divided
    // by 4 instead of count being multiplied, which keeps the test free of overflow. A 1078-byte
    // file with a 40-byte header leaves 1024 bytes, exactly 256 quads.
    const std::uint64_t start = std::uint64_t(kBmpFileHeaderSize) + infoSize;
    if (start > file.size() || (file.size() - start) / 4 < count)
        return makeError("BMP palette passes the end of the file");
    std::vector<Rgb> palette;
    palette.reserve(256);
    const std::uint8_t* p = file.data() + start;
    // Each quad is stored blue, green, red and a reserved byte; the fourth byte is skipped.
    for (std::uint32_t i = 0; i < count; ++i) palette.push_back({p[4 * i + 2], p[4 * i + 1], p[4 * i]});
    // The table is always padded with black to 256 entries, so decodeBmp can index it with any
    // 8-bit pixel value even when the file lists fewer colours.
    palette.resize(256, Rgb{0, 0, 0});
    return palette;
}

// The file header: signature, file size, two reserved words, pixel offset.
void writeFileHeader(ByteWriter& out, std::uint32_t pixelOffset, std::uint32_t pixelBytes) {
    out.writeText("BM");
    // The file size counts the headers, the colour table and the pixels, and nothing after them.
    out.writeUint32LE(pixelOffset + pixelBytes);
    out.writeUint32LE(0);
    out.writeUint32LE(pixelOffset);
}

void writeHeaders(ByteWriter& out, std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                  std::uint32_t colours, std::uint32_t stride) {
    const std::uint32_t pixelBytes = stride * height;
    // Pixels start after the 14-byte file header, the 40-byte information header and 4 bytes per
    // colour: 54 for a 24-bit file, 1078 for an 8-bit file with 256 colours.
    const std::uint32_t offset = std::uint32_t(kBmpFileHeaderSize) + kBmpInfoHeaderSize + 4 * colours;
    writeFileHeader(out, offset, pixelBytes);
    out.writeUint32LE(kBmpInfoHeaderSize);
    out.writeUint32LE(width);
    out.writeUint32LE(height);  // positive: rows bottom up
    out.writeUint16LE(1);
    out.writeUint16LE(bits);
    out.writeUint32LE(kNoCompression);
    out.writeUint32LE(pixelBytes);
    out.writeUint32LE(kPixelsPerMetre);
    out.writeUint32LE(kPixelsPerMetre);
    out.writeUint32LE(colours);
    // The count of important colours; 0 marks them all as important.
    out.writeUint32LE(0);
}

// Rows are padded to a multiple of 4 bytes by adding 3 and clearing the low two bits. Width 5 at
// 24 bits gives 15 bytes, rounded to 16; at 8 bits it gives 5, rounded to 8.
std::uint32_t strideOf(std::uint32_t width, unsigned bits) { return (width * bits / 8 + 3) & ~3u; }

}  // namespace

bool looksLikeBmp(std::span<const std::uint8_t> file) { return file.size() >= 2 && file[0] == 'B' && file[1] == 'M'; }

std::optional<BmpHeaders> readBmpHeaders(std::span<const std::uint8_t> file) {
    // Every dereferenced read below relies on this minimum; the last field read, the colours used,
    // ends at byte 50.
    if (file.size() < kBmpFileHeaderSize + kBmpInfoHeaderSize) return std::nullopt;
    ByteReader r(file);
    // Offset 10 skips the signature, the file size and the reserved words.
    r.seek(10);
    BmpHeaders h;
    h.pixelOffset = *r.readUint32LE();
    h.infoSize = *r.readUint32LE();
    h.width = *r.readInt32LE();
    h.height = *r.readInt32LE();
    // Skips the planes field; the later skip passes the image size and both resolutions.
    r.skip(2);
    h.bitCount = *r.readUint16LE();
    h.compression = *r.readUint32LE();
    r.skip(12);
    h.coloursUsed = *r.readUint32LE();
    return h;
}

Result<RgbImage> decodeBmp(std::span<const std::uint8_t> file) {
    const auto h = readBmpHeaders(file);
    // readBmpHeaders does not look at the signature, so it is tested here.
    if (!h || !looksLikeBmp(file)) return makeError("not a BMP file");
    const bool bottomUp = h->height > 0;
    const std::int64_t rows = bottomUp ? h->height : -std::int64_t(h->height);
    if (auto ok = checkSize(h->width, rows); !ok) return ok.error();
    const unsigned bits = h->bitCount;
    // Bit fields are accepted only at 32 bits. The masks are not read; bytes 0 to 2 of each pixel
    // are taken as blue, green and red.
    if (h->compression != kNoCompression && !(h->compression == kBitFields && bits == 32))
        return makeError("compressed BMP files are not supported");
    if (bits != 8 && bits != 24 && bits != 32)
        return makeError("BMP with " + std::to_string(bits) + " bits a pixel is not supported");
    std::vector<Rgb> palette;
    if (bits == 8) {
        // A count of 0 means a full table. Larger counts are clamped to 256, the size of the
        // padded palette.
        const std::uint32_t colours = h->coloursUsed ? std::min<std::uint32_t>(h->coloursUsed, 256) : 256;
        auto table = readColourTable(file, h->infoSize, colours);
        if (!table) return table.error();
        palette = std::move(*table);
    }
    const std::uint32_t width = std::uint32_t(h->width);
    const std::size_t stride = strideOf(width, bits);
    // The stride is at least 4, since the width is at least 1. Dividing instead of multiplying
    // keeps this bound free of overflow, and once it passes every row read below lies inside the
    // file.
    if (h->pixelOffset > file.size() || (file.size() - h->pixelOffset) / stride < std::size_t(rows))
        return makeError("BMP pixels pass the end of the file");
    RgbImage image{width, std::uint32_t(rows), std::vector<std::uint8_t>(std::size_t(width) * rows * 3)};
    for (std::int64_t y = 0; y < rows; ++y) {
        // In a bottom-up file, output row y comes from stored row rows-1-y, so the image is always
        // top down. With 3 rows, y 0 reads stored row 2.
        const std::uint8_t* src = file.data() + h->pixelOffset + stride * std::size_t(bottomUp ? rows - 1 - y : y);
        std::uint8_t* dst = &image.pixels[std::size_t(y) * width * 3];
        for (std::uint32_t x = 0; x < width; ++x, dst += 3) {
            if (bits == 8) {
                const Rgb c = palette[src[x]];
                dst[0] = c.r; dst[1] = c.g; dst[2] = c.b;
            } else {
                // 24- and 32-bit pixels differ only in step, 3 or 4 bytes; BGR is swapped to RGB,
                // and the fourth byte is dropped.
                const std::uint8_t* p = src + x * (bits / 8);
                dst[0] = p[2]; dst[1] = p[1]; dst[2] = p[0];
            }
        }
    }
    return image;
}

std::vector<std::uint8_t> encodeBmp24(const RgbImage& image) {
    const std::uint32_t stride = strideOf(image.width, 24);
    ByteWriter out;
    writeHeaders(out, image.width, image.height, 24, 0, stride);
    // Counting down with row-- > 0 visits height-1 to 0 without wrapping below zero. The bottom
    // row is written first, as the positive height in the header declares.
    for (std::uint32_t row = image.height; row-- > 0;) {
        const std::uint8_t* p = &image.pixels[std::size_t(row) * image.width * 3];
        for (std::uint32_t x = 0; x < image.width; ++x, p += 3) {
            out.writeUint8(p[2]);
            out.writeUint8(p[1]);
            out.writeUint8(p[0]);
        }
        // Pads each row to the stride; at width 5 that is 16 - 15 = 1 zero byte.
        out.writeZeros(stride - image.width * 3);
    }
    return std::move(out.bytes());
}

std::vector<std::uint8_t> encodeBmp8(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> indices,
                                     std::span<const Rgb> palette) {
    const std::uint32_t stride = strideOf(width, 8);
    // The header's colour count and the table written here share this clamp, so the pixel offset
    // matches the table's length.
    const auto colours = std::uint32_t(std::min<std::size_t>(palette.size(), 256));
    ByteWriter out;
    writeHeaders(out, width, height, 8, colours, stride);
    for (std::uint32_t i = 0; i < colours; ++i) {
        out.writeUint8(palette[i].b);
        out.writeUint8(palette[i].g);
        out.writeUint8(palette[i].r);
        out.writeUint8(0);
    }
    for (std::uint32_t row = height; row-- > 0;) {
        // indices holds rows top down; taking them in reverse writes the bottom-up order the
        // header declares.
        out.writeBytes(indices.subspan(std::size_t(row) * width, width));
        out.writeZeros(stride - width);
    }
    return std::move(out.bytes());
}

std::vector<std::uint8_t> encodeBmpOfDib(std::span<const std::uint8_t> header, std::span<const std::uint8_t> pixels) {
    ByteWriter out;
    // The pixel offset covers the whole header span, so any masks or colour table it carries sit
    // before the pixels, as the program held them.
    writeFileHeader(out, std::uint32_t(kBmpFileHeaderSize + header.size()), std::uint32_t(pixels.size()));
    out.writeBytes(header);
    out.writeBytes(pixels);
    return std::move(out.bytes());
}

}  // namespace kelvra::image
