// PNG reading and writing (see png.h). Chunk lengths and the header are
// big-endian as PNG requires; inflate, deflate and CRCs come from zlib.
#include "common/image/png.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/base/byte_reader.h"
#include "common/base/byte_writer.h"

namespace kelvra::image {

namespace {

// The fixed PNG signature: looksLikePng compares a file's first bytes with it, and encode writes
// it first.
constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// PNG colour type codes as found in IHDR; decodePng maps each to a channel count.
constexpr std::uint8_t kColourGrey = 0;
constexpr std::uint8_t kColourRgb = 2;
constexpr std::uint8_t kColourIndexed = 3;
constexpr std::uint8_t kColourGreyAlpha = 4;
constexpr std::uint8_t kColourRgba = 6;
// A PLTE body of 256 RGB triples, the only palette size encodeIndexedPng accepts.
constexpr std::size_t kPaletteBytes = 256 * 3;
// Deflate cannot expand data by more than about 1032 to 1: pixel data
// claiming more than this is refused before anything is allocated for it.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// Predicts from left a, above b and upper-left c by taking the neighbour closest to a + b - c,
// ties going to a, then b. With a = 10, b = 20, c = 15: p = 15, pa = 5, pb = 5, pc = 0, so c wins.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes the per-row filters; `data` holds rows of stride bytes, each after
// its filter byte.
Status unfilter(const std::vector<std::uint8_t>& data, std::size_t stride, std::uint32_t rows, unsigned bpp,
                std::vector<std::uint8_t>& out) {
    // out holds the rows without their filter bytes; row y's filter byte sits at y * (stride + 1)
    // in data.
    out.assign(stride * rows, 0);
    for (std::uint32_t y = 0; y < rows; ++y) {
        const std::uint8_t filter = data[y * (stride + 1)];
        const std::uint8_t* in = &data[y * (stride + 1) + 1];
        std::uint8_t* row = &out[y * stride];
        const std::uint8_t* up = y ? &out[(y - 1) * stride] : nullptr;
        for (std::size_t x = 0; x < stride; ++x) {
            // a is the byte bpp back in the row already unfiltered, b the same byte in the row
            // above, c its left neighbour. Each is 0 on the first row or within the first pixel.
            // With 8-bit samples, bpp is the channel count.
            const int a = x >= bpp ? row[x - bpp] : 0;
            const int b = up ? up[x] : 0;
            const int c = (up && x >= bpp) ? up[x - bpp] : 0;
            // Sums are taken in int and truncated when stored, giving the modulo-256 arithmetic
            // filters need: 200 + 100 stores 44. The average filter floors (a + b) / 2 before the
            // add.
            int v = in[x];
            switch (filter) {
                case 0: break;
                case 1: v += a; break;
                case 2: v += b; break;
                case 3: v += (a + b) / 2; break;
                case 4: v += paeth(a, b, c); break;
                // An unknown filter type anywhere fails the whole decode.
                default: return makeError("PNG row " + std::to_string(y) + " has filter " + std::to_string(filter));
            }
            row[x] = std::uint8_t(v);
        }
    }
    return success();
}

void writeChunk(ByteWriter& out, const char (&type)[5], std::span<const std::uint8_t> data) {
    out.writeUint32BE(static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so it starts after the length word.
    const std::size_t crcFrom = out.size();
    out.writeText(std::string_view(type, 4));
    out.writeBytes(data);
    const auto& bytes = out.bytes();
    const uLong crc = crc32(0L, bytes.data() + crcFrom, static_cast<uInt>(bytes.size() - crcFrom));
    out.writeUint32BE(static_cast<std::uint32_t>(crc));
}

// Rows of rowBytes each, every one prefixed by filter type 0, deflated.
Result<std::vector<std::uint8_t>> deflateRows(std::span<const std::uint8_t> pixels, std::size_t rowBytes,
                                              std::uint32_t rows) {
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * rows);
    for (std::uint32_t y = 0; y < rows; ++y) {
        // Every row gets filter byte 0, so raw is (rowBytes + 1) * rows bytes, the size reserved
        // above.
        raw.push_back(0);
        const auto row = pixels.subspan(y * rowBytes, rowBytes);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    // compressBound is the worst-case output, so one compress2 call suffices; size then holds the
    // actual length used to trim packed.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
        return makeError("cannot deflate the picture");
    packed.resize(size);
    return packed;
}

Result<std::vector<std::uint8_t>> encode(std::uint32_t width, std::uint32_t height, std::uint8_t colourType,
                                         unsigned bytesPerPixel, std::span<const std::uint8_t> pixels,
                                         std::span<const std::uint8_t> palette) {
    const std::size_t rowBytes = std::size_t(width) * bytesPerPixel;
    // The pixel count must match exactly. rowBytes is computed in size_t, so width times bytes per
    // pixel does not wrap.
    if (width == 0 || height == 0 || pixels.size() != rowBytes * height)
        return makeError("picture of " + std::to_string(pixels.size()) + " bytes does not fit " +
                         std::to_string(width) + " x " + std::to_string(height));
    auto idat = deflateRows(pixels, rowBytes, height);
    if (!idat) return idat.error();
    ByteWriter header;
    header.writeUint32BE(width);
    header.writeUint32BE(height);
    // Bit depth 8 and the colour type, then compression, filter method and interlace, all 0.
    for (std::uint8_t b : {std::uint8_t(8), colourType, std::uint8_t(0), std::uint8_t(0), std::uint8_t(0)})
        header.writeUint8(b);
    ByteWriter out;
    out.writeBytes(kSignature);
    writeChunk(out, "IHDR", header.bytes());
    // The palette chunk is written only for indexed pictures, and it precedes IDAT.
    if (!palette.empty()) writeChunk(out, "PLTE", palette);
    writeChunk(out, "IDAT", *idat);
    writeChunk(out, "IEND", {});
    return std::move(out.bytes());
}

}  // namespace

bool looksLikePng(std::span<const std::uint8_t> file) {
    return file.size() >= sizeof kSignature && std::equal(std::begin(kSignature), std::end(kSignature), file.begin());
}

Result<RgbImage> decodePng(std::span<const std::uint8_t> file) {
    if (!looksLikePng(file)) return makeError("not a PNG file");
    std::size_t pos = sizeof kSignature;
    std::uint32_t width = 0, height = 0;
    unsigned depth = 0, colourType = 0, interlace = 0;
    std::vector<std::uint8_t> compressed;
    std::vector<Rgb> palette;
    for (bool ended = false; !ended;) {
        // Every chunk carries 12 bytes of framing: the length, the type and the CRC. The check at
        // the next test keeps pos within the file, so this subtraction does not wrap.
        if (file.size() - pos < 12) return makeError("PNG chunk header passes the end of the file");
        const std::uint32_t size = loadUint32BE(&file[pos]);
        const std::string type(reinterpret_cast<const char*>(&file[pos + 4]), 4);
        // Written as a subtraction so that pos + 12 + size cannot overflow when a length is near
        // the 32-bit maximum.
        if (size > file.size() - pos - 12) return makeError("PNG chunk '" + type + "' passes the end of the file");
        const std::uint8_t* data = &file[pos + 8];
        // Other chunk types are passed over. A repeated IHDR overwrites the fields of the first.
        if (type == "IHDR") {
            if (size < 13) return makeError("PNG header is too short");
            width = loadUint32BE(data);
            height = loadUint32BE(data + 4);
            depth = data[8];
            colourType = data[9];
            interlace = data[12];
        } else if (type == "PLTE") {
            // Triples beyond 256 and trailing bytes that do not form a triple are ignored; a
            // second PLTE appends until 256 entries.
            for (std::uint32_t i = 0; i + 2 < size && palette.size() < 256; i += 3)
                palette.push_back({data[i], data[i + 1], data[i + 2]});
        } else if (type == "IDAT") {
            // IDAT bodies are joined because one zlib stream may be split across several chunks.
            compressed.insert(compressed.end(), data, data + size);
        } else if (type == "IEND") {
            ended = true;
        }
        // Passes the data and the CRC; the CRC is not checked.
        pos += 12 + size;
    }
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
        return makeError("picture size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range");
    if (depth != 8 || interlace != 0) return makeError("only 8-bit, non-interlaced PNG files are supported");
    unsigned channels;
    switch (colourType) {
        case kColourGrey: channels = 1; break;
        case kColourRgb: channels = 3; break;
        case kColourIndexed: channels = 1; break;
        case kColourGreyAlpha: channels = 2; break;
        case kColourRgba: channels = 4; break;
        default: return makeError("PNG colour type " + std::to_string(colourType) + " is not supported");
    }
    if (colourType == kColourIndexed && palette.empty()) return makeError("palettized PNG without a palette");
    // Padded to 256 so any index byte lands in the table; indices past the listed colours read
    // black.
    palette.resize(256, Rgb{0, 0, 0});
    const std::size_t stride = std::size_t(width) * channels;
    // Each row adds its filter byte: width 100 in RGB gives 301 bytes a row.
    const std::uint64_t rawBytes = std::uint64_t(stride + 1) * height;
    // Refuses sizes no deflate stream could reach before raw is allocated. Ten compressed bytes
    // allow at most 10384 raw bytes, so an 8192 x 8192 RGBA header with a tiny IDAT is turned away
    // instead of reserving about 268 MB.
    if (rawBytes > compressed.size() * kMaxInflateRatio + 64)
        return makeError("PNG pixel data is too short for the picture's size");
    std::vector<std::uint8_t> raw(rawBytes);
    uLongf rawSize = raw.size();
    // The output must fill raw exactly: short data fails the size test, and data that would
    // overflow the buffer makes uncompress return Z_BUF_ERROR.
    if (uncompress(raw.data(), &rawSize, compressed.data(), compressed.size()) != Z_OK || rawSize != raw.size())
        return makeError("PNG pixel data does not inflate to the picture's size");
    std::vector<std::uint8_t> rows;
    if (auto ok = unfilter(raw, stride, height, channels, rows); !ok) return ok.error();
    RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        const std::uint8_t* p = &rows[i * channels];
        std::uint8_t* d = &image.pixels[3 * i];
        if (colourType == kColourIndexed) {
            const Rgb c = palette[p[0]];
            d[0] = c.r; d[1] = c.g; d[2] = c.b;
        } else if (channels <= 2) {
            d[0] = d[1] = d[2] = p[0];
        } else {
            d[0] = p[0]; d[1] = p[1]; d[2] = p[2];
        }
    }
    return image;
}

Result<std::vector<std::uint8_t>> encodeRgbPng(std::uint32_t width, std::uint32_t height,
                                               std::span<const std::uint8_t> rgb) {
    return encode(width, height, kColourRgb, 3, rgb, {});
}

Result<std::vector<std::uint8_t>> encodeIndexedPng(std::uint32_t width, std::uint32_t height,
                                                   std::span<const std::uint8_t> indices,
                                                   std::span<const std::uint8_t> palette) {
    // Only a full 768-byte palette is accepted; the size of indices is checked by encode.
    if (palette.size() != kPaletteBytes) return makeError("a PNG palette needs 256 RGB triples");
    return encode(width, height, kColourIndexed, 1, indices, palette);
}

}  // namespace kelvra::image
