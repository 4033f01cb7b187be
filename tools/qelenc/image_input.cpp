// BMP, PNG and raw RGB input (see image_input.h).
#include "tools/qelenc/image_input.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <zlib.h>

#include "common/base/byte_reader.h"
#include "common/base/file_io.h"

namespace qelenc {

namespace {

constexpr std::uint32_t kMaxSide = 8192;

kelvra::Status checkSize(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return kelvra::makeError("picture size " + std::to_string(width) + " x " + std::to_string(height) +
                                 " is out of range");
    return kelvra::success();
}

std::string lowerExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

std::uint32_t loadUint32BE(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes the per-row filters in place; rows are stride bytes after their filter byte.
kelvra::Status unfilter(std::vector<std::uint8_t>& data, std::size_t stride, std::uint32_t rows, unsigned bpp,
                        std::vector<std::uint8_t>& out) {
    out.assign(stride * rows, 0);
    for (std::uint32_t y = 0; y < rows; ++y) {
        const std::uint8_t filter = data[y * (stride + 1)];
        const std::uint8_t* in = &data[y * (stride + 1) + 1];
        std::uint8_t* row = &out[y * stride];
        const std::uint8_t* up = y ? &out[(y - 1) * stride] : nullptr;
        for (std::size_t x = 0; x < stride; ++x) {
            const int a = x >= bpp ? row[x - bpp] : 0;
            const int b = up ? up[x] : 0;
            const int c = (up && x >= bpp) ? up[x - bpp] : 0;
            int v = in[x];
            switch (filter) {
                case 0: break;
                case 1: v += a; break;
                case 2: v += b; break;
                case 3: v += (a + b) / 2; break;
                case 4: v += paeth(a, b, c); break;
                default: return kelvra::makeError("PNG row " + std::to_string(y) + " has filter " + std::to_string(filter));
            }
            row[x] = std::uint8_t(v);
        }
    }
    return kelvra::success();
}

}  // namespace

kelvra::Result<RgbImage> decodeBmp(std::span<const std::uint8_t> file) {
    kelvra::ByteReader r(file);
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return kelvra::makeError("not a BMP file");
    r.seek(10);
    const std::uint32_t dataOffset = *r.readUint32LE();
    const std::uint32_t headerSize = *r.readUint32LE();
    const std::int32_t width = *r.readInt32LE();
    const std::int32_t height = *r.readInt32LE();
    r.skip(2);
    const std::uint16_t bits = *r.readUint16LE();
    const std::uint32_t compression = *r.readUint32LE();
    r.skip(12);
    const std::uint32_t colours = *r.readUint32LE();
    const bool bottomUp = height > 0;
    const std::int64_t rows = bottomUp ? height : -std::int64_t(height);
    if (auto ok = checkSize(width, rows); !ok) return ok.error();
    if (compression != 0 && !(compression == 3 && bits == 32))
        return kelvra::makeError("compressed BMP files are not supported");
    if (bits != 8 && bits != 24 && bits != 32) return kelvra::makeError("BMP with " + std::to_string(bits) + " bits a pixel is not supported");
    std::vector<Rgb> palette;
    if (bits == 8) {
        const std::uint32_t count = colours ? std::min<std::uint32_t>(colours, 256) : 256;
        if (headerSize > file.size() || file.size() - 14 - headerSize < count * 4)
            return kelvra::makeError("BMP palette passes the end of the file");
        const std::uint8_t* p = file.data() + 14 + headerSize;
        for (std::uint32_t i = 0; i < count; ++i) palette.push_back({p[4 * i + 2], p[4 * i + 1], p[4 * i]});
        palette.resize(256, Rgb{0, 0, 0});
    }
    const std::size_t stride = (std::size_t(width) * bits / 8 + 3) & ~std::size_t(3);
    if (dataOffset > file.size() || (file.size() - dataOffset) / stride < std::size_t(rows))
        return kelvra::makeError("BMP pixels pass the end of the file");
    RgbImage image{std::uint32_t(width), std::uint32_t(rows), std::vector<std::uint8_t>(std::size_t(width) * rows * 3)};
    for (std::int64_t y = 0; y < rows; ++y) {
        const std::uint8_t* src = file.data() + dataOffset + stride * std::size_t(bottomUp ? rows - 1 - y : y);
        std::uint8_t* dst = &image.pixels[std::size_t(y) * width * 3];
        for (std::int32_t x = 0; x < width; ++x) {
            if (bits == 8) {
                const Rgb c = palette[src[x]];
                dst[3 * x] = c.r; dst[3 * x + 1] = c.g; dst[3 * x + 2] = c.b;
            } else {
                const std::uint8_t* p = src + x * (bits / 8);
                dst[3 * x] = p[2]; dst[3 * x + 1] = p[1]; dst[3 * x + 2] = p[0];
            }
        }
    }
    return image;
}

kelvra::Result<RgbImage> decodePng(std::span<const std::uint8_t> file) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (file.size() < 8 || !std::equal(kSignature, kSignature + 8, file.begin())) return kelvra::makeError("not a PNG file");
    std::size_t pos = 8;
    std::uint32_t width = 0, height = 0;
    unsigned depth = 0, colourType = 0, interlace = 0;
    std::vector<std::uint8_t> compressed;
    std::vector<Rgb> palette;
    bool ended = false;
    while (!ended) {
        if (file.size() - pos < 12) return kelvra::makeError("PNG chunk header passes the end of the file");
        const std::uint32_t size = loadUint32BE(&file[pos]);
        const std::string type(reinterpret_cast<const char*>(&file[pos + 4]), 4);
        if (size > file.size() - pos - 12) return kelvra::makeError("PNG chunk '" + type + "' passes the end of the file");
        const std::uint8_t* data = &file[pos + 8];
        if (type == "IHDR") {
            if (size < 13) return kelvra::makeError("PNG header is too short");
            width = loadUint32BE(data);
            height = loadUint32BE(data + 4);
            depth = data[8];
            colourType = data[9];
            interlace = data[12];
        } else if (type == "PLTE") {
            for (std::uint32_t i = 0; i + 2 < size && palette.size() < 256; i += 3) palette.push_back({data[i], data[i + 1], data[i + 2]});
        } else if (type == "IDAT") {
            compressed.insert(compressed.end(), data, data + size);
        } else if (type == "IEND") {
            ended = true;
        }
        pos += 12 + size;
    }
    if (auto ok = checkSize(width, height); !ok) return ok.error();
    if (depth != 8 || interlace != 0) return kelvra::makeError("only 8-bit, non-interlaced PNG files are supported");
    unsigned channels;
    switch (colourType) {
        case 0: channels = 1; break;
        case 2: channels = 3; break;
        case 3: channels = 1; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: return kelvra::makeError("PNG colour type " + std::to_string(colourType) + " is not supported");
    }
    if (colourType == 3 && palette.empty()) return kelvra::makeError("palettized PNG without a palette");
    palette.resize(256, Rgb{0, 0, 0});
    const std::size_t stride = std::size_t(width) * channels;
    std::vector<std::uint8_t> raw((stride + 1) * height);
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, compressed.data(), compressed.size()) != Z_OK || rawSize != raw.size())
        return kelvra::makeError("PNG pixel data does not inflate to the picture's size");
    std::vector<std::uint8_t> rows;
    if (auto ok = unfilter(raw, stride, height, channels, rows); !ok) return ok.error();
    RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        const std::uint8_t* p = &rows[i * channels];
        std::uint8_t* d = &image.pixels[3 * i];
        if (colourType == 3) {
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

kelvra::Result<RgbImage> readImage(const std::filesystem::path& path) {
    auto bytes = kelvra::readWholeFile(path);
    if (!bytes) return bytes.error();
    auto image = bytes->size() >= 2 && (*bytes)[0] == 'B' && (*bytes)[1] == 'M' ? decodeBmp(*bytes) : decodePng(*bytes);
    if (!image) return kelvra::makeError(path.string() + ": " + image.error().message);
    return image;
}

kelvra::Result<std::vector<std::filesystem::path>> listFrameFiles(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const auto ext = lowerExtension(entry.path());
        if (entry.is_regular_file() && (ext == ".bmp" || ext == ".png")) files.push_back(entry.path());
    }
    if (ec) return kelvra::makeError("cannot read the folder " + folder.string() + ": " + ec.message());
    std::sort(files.begin(), files.end());
    if (files.empty()) return kelvra::makeError("no .bmp or .png files in " + folder.string());
    return files;
}

kelvra::Result<std::optional<RgbImage>> readRawFrame(std::FILE* in, std::uint32_t width, std::uint32_t height) {
    RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
    const std::size_t got = std::fread(image.pixels.data(), 1, image.pixels.size(), in);
    if (got == 0) return std::optional<RgbImage>();
    if (got != image.pixels.size())
        return kelvra::makeError("raw input ended inside a frame (" + std::to_string(got) + " of " +
                                 std::to_string(image.pixels.size()) + " bytes)");
    return std::optional<RgbImage>(std::move(image));
}

}  // namespace qelenc
