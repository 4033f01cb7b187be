// PNG encoding (see png_writer.h). Chunk lengths and the header are
// big-endian as PNG requires; CRCs and deflate come from zlib.
#include "tools/qeltool/png_writer.h"

#include <zlib.h>

#include <string>

#include "common/base/byte_writer.h"

namespace qeltool {

namespace {

// The fixed PNG signature, written once before the first chunk.
constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kColourRgb = 2;
constexpr std::uint8_t kColourIndexed = 3;
// A full palette: 256 entries of three bytes each, 768 bytes in all.
constexpr std::size_t kPaletteBytes = 256 * 3;

// Writes the length, type, data and CRC of one chunk. The CRC covers the type and data but not the
// length, so its start is taken after the length is written.
void writeChunk(kelvra::ByteWriter& out, const char (&type)[5], std::span<const std::uint8_t> data) {
    out.writeUint32BE(static_cast<std::uint32_t>(data.size()));
    const std::size_t crcFrom = out.size();
    out.writeText(std::string_view(type, 4));
    out.writeBytes(data);
    const auto& bytes = out.bytes();
    // crc32 seeded with 0 runs from crcFrom to the current end of the writer's buffer, which is
    // exactly the type plus the data just written.
    const uLong crc = crc32(0L, bytes.data() + crcFrom, static_cast<uInt>(bytes.size() - crcFrom));
    out.writeUint32BE(static_cast<std::uint32_t>(crc));
}

// Rows of rowBytes each, every one prefixed by filter type 0, deflated.
kelvra::Result<std::vector<std::uint8_t>> deflateRows(std::span<const std::uint8_t> pixels, std::size_t rowBytes,
                                                      std::uint32_t rows) {
    std::vector<std::uint8_t> raw;
    // Each row costs one filter byte plus rowBytes; for example a 4-pixel-wide RGB picture gives 1
    // + 12 = 13 bytes per row.
    raw.reserve((rowBytes + 1) * rows);
    for (std::uint32_t y = 0; y < rows; ++y) {
        raw.push_back(0);
        const auto row = pixels.subspan(y * rowBytes, rowBytes);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    // compressBound gives the largest size deflate can produce, so compress2 cannot run out of
    // room. compress2 then writes the real length back into size, which is used to trim the
    // vector.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(size);
    // Uses zlib's fastest level. Any status other than Z_OK becomes one generic error.
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
        return kelvra::makeError("cannot deflate the picture");
    packed.resize(size);
    return packed;
}

kelvra::Result<std::vector<std::uint8_t>> encode(std::uint32_t width, std::uint32_t height, std::uint8_t colourType,
                                                 unsigned bytesPerPixel, std::span<const std::uint8_t> pixels,
                                                 std::span<const std::uint8_t> palette) {
    const std::size_t rowBytes = std::size_t(width) * bytesPerPixel;
    // The pixel buffer must match the dimensions exactly. For example, 2 x 2 RGB needs 12 bytes,
    // and 11 or 13 are refused. A zero width or height is refused even when the buffer is empty.
    if (width == 0 || height == 0 || pixels.size() != rowBytes * height)
        return kelvra::makeError("picture of " + std::to_string(pixels.size()) + " bytes does not fit " +
                                 std::to_string(width) + " x " + std::to_string(height));
    auto idat = deflateRows(pixels, rowBytes, height);
    if (!idat) return idat.error();
    kelvra::ByteWriter header;
    header.writeUint32BE(width);
    header.writeUint32BE(height);
    // The IHDR body after width and height is bit depth 8, the colour type, then compression,
    // filter and interlace methods, all 0.
    for (std::uint8_t b : {std::uint8_t(8), colourType, std::uint8_t(0), std::uint8_t(0), std::uint8_t(0)})
        header.writeUint8(b);
    kelvra::ByteWriter out;
    out.writeBytes(kSignature);
    writeChunk(out, "IHDR", header.bytes());
    // Only indexed pictures carry PLTE, because encodeRgbPng passes an empty palette. PLTE must
    // come before IDAT.
    if (!palette.empty()) writeChunk(out, "PLTE", palette);
    writeChunk(out, "IDAT", *idat);
    // IEND has no data, so its chunk is a zero length, the type and the CRC of the type alone.
    writeChunk(out, "IEND", {});
    return std::move(out.bytes());
}

}  // namespace

kelvra::Result<std::vector<std::uint8_t>> encodeRgbPng(std::uint32_t width, std::uint32_t height,
                                                       std::span<const std::uint8_t> rgb) {
    return encode(width, height, kColourRgb, 3, rgb, {});
}

kelvra::Result<std::vector<std::uint8_t>> encodeIndexedPng(std::uint32_t width, std::uint32_t height,
                                                           std::span<const std::uint8_t> indices,
                                                           std::span<const std::uint8_t> palette) {
    // The palette must have all 256 entries, so every possible index byte has a colour. The
    // indices themselves are not checked.
    if (palette.size() != kPaletteBytes) return kelvra::makeError("a PNG palette needs 256 RGB triples");
    return encode(width, height, kColourIndexed, 1, indices, palette);
}

}  // namespace qeltool
