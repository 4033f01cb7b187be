// Loading, palette building and remapping of bitmap files. Every access to the
// file is checked against its size: the header fields come from the file and
// are not trusted.
#include "ventrix/frontend/bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "common/base/byte_reader.h"

namespace kelvra::ventrix::frontend {
namespace {

// The file header stores the offset of the pixel data at byte 10.
constexpr std::size_t kPixelOffsetField = 10;
// The colour table starts right after the file header and the info header.
constexpr std::size_t kColourTableOffset = kBitmapFileHeaderSize + kInfoHeaderSize;
// Remapping handles only images whose own table has exactly 256 entries.
constexpr std::size_t kRemapColours = 256;

// The colour count of step 4: only a 40-byte header with at most 8 bits per
// pixel has a colour table.
std::uint64_t colourCount(const BitmapImage& image) {
    BitmapInfo info;
    if (!readBitmapInfo(image, info) || info.bitCount > 8) return 0;
    // A coloursUsed of 0 means the full 2^bitCount entries: 8 bits give 256 and 4 bits give 16.
    // Above 8 bits there is no table, and the count is 0.
    return info.coloursUsed != 0 ? info.coloursUsed : (std::uint64_t{1} << info.bitCount);
}

// None when the colour table does not fit the file.
PaletteHandle buildPalette(const BitmapImage& image, std::uint64_t count) {
    // The number of whole 4-byte entries between the table offset and the end of the file.
    const std::uint64_t available = (image.file_data.size() - kColourTableOffset) / 4;
    if (count > available) return nullptr;
    auto palette = std::make_shared<LogicalPalette>();
    palette->entries.resize(count);
    const std::uint8_t* table = image.file_data.data() + kColourTableOffset;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* quad = table + 4 * i;
        // Stored entries are blue, green, red, reserved; they are reordered to red, green, blue
        // with a 0 flag.
        palette->entries[i] = {quad[2], quad[1], quad[0], 0};
    }
    return palette;
}

void remapPixels(BitmapImage& image, const BitmapInfo& info, const std::uint8_t (&map)[256]) {
    // Nothing is remapped for a non-positive width or a zero height.
    if (info.width <= 0 || info.height == 0) return;
    // Rows of 8-bit pixels are padded to a multiple of 4 bytes, so a width of 301 gives 304.
    const std::uint64_t row = (static_cast<std::uint64_t>(info.width) + 3) & ~std::uint64_t{3};
    const std::uint64_t rows =
        static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(info.height)));
    const std::uint64_t wanted = row * rows;
    const std::size_t available = image.file_data.size() - image.bits;
    // The count is clipped to the bytes after the pixel offset. For example, 304 × 200 = 60800
    // wanted with 50000 available remaps only 50000 bytes.
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, available));
    std::uint8_t* pixels = image.file_data.data() + image.bits;
    // Each pixel byte is an old colour index, replaced through the map.
    for (std::size_t i = 0; i < count; ++i) pixels[i] = map[pixels[i]];
}

}  // namespace

std::span<const std::uint8_t> BitmapImage::headerBytes() const {
    if (file_data.empty()) return {};
    // Everything from the info header onward. An unloaded image gives an empty span.
    return std::span<const std::uint8_t>(file_data).subspan(header);
}

std::span<const std::uint8_t> BitmapImage::pixelBytes() const {
    if (file_data.empty()) return {};
    return std::span<const std::uint8_t>(file_data).subspan(bits);
}

bool readBitmapInfo(const BitmapImage& image, BitmapInfo& info) {
    const auto headers = kelvra::image::readBmpHeaders(image.file_data);
    // Only the 40-byte info header is accepted, so images with other header sizes yield no info.
    if (!headers || headers->infoSize != kInfoHeaderSize) return false;
    info.width = headers->width;
    info.height = headers->height;
    info.bitCount = headers->bitCount;
    info.coloursUsed = headers->coloursUsed;
    return true;
}

int bitmap_load(std::string_view name, BitmapImage& image, const ResourceLoader& loadResource) {
    // Releases the previous contents first, so after any failure the image is empty.
    bitmap_release(image);
    if (name.empty() || !loadResource) return 0;
    std::vector<std::uint8_t> data = loadResource(name);
    // The file must hold the file header plus 4 more bytes, or nothing is loaded.
    if (data.size() < kBitmapFileHeaderSize + 4) return 0;
    const std::uint32_t pixelOffset = kelvra::loadUint32LE(data.data() + kPixelOffsetField);
    // An offset past the end fails. An offset equal to the size is accepted and leaves no pixel
    // bytes.
    if (pixelOffset > data.size()) return 0;

    image.file_data = std::move(data);
    image.header = kBitmapFileHeaderSize;
    image.bits = pixelOffset;
    const std::uint64_t colours = colourCount(image);
    // Without a colour table, or with one that does not fit the file, palette stays null but the
    // load still succeeds.
    if (colours != 0) image.palette = buildPalette(image, colours);
    return 1;
}

std::size_t nearestPaletteIndex(const LogicalPalette& palette, std::uint8_t red,
                                std::uint8_t green, std::uint8_t blue) {
    std::size_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette.entries.size(); ++i) {
        const PaletteEntry& e = palette.entries[i];
        const int dr = e.red - red, dg = e.green - green, db = e.blue - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void bitmap_remap(BitmapImage& image, const PaletteHandle& palette) {
    // Needs a non-empty target palette and an image palette of exactly 256 entries; otherwise the
    // image is left unchanged.
    if (!palette || palette->entries.empty() || !image.palette ||
        image.palette->entries.size() != kRemapColours)
        return;
    BitmapInfo info;
    // Pixel bytes are colour indexes only in 8-bit images.
    if (!readBitmapInfo(image, info) || info.bitCount != 8 ||
        image.file_data.size() < kColourTableOffset + 4 * kRemapColours)
        return;

    // Maps each old index to the nearest colour in the new palette.
    std::uint8_t map[kRemapColours];
    for (std::size_t i = 0; i < kRemapColours; ++i) {
        const PaletteEntry& own = image.palette->entries[i];
        map[i] = static_cast<std::uint8_t>(
            nearestPaletteIndex(*palette, own.red, own.green, own.blue));
    }
    remapPixels(image, info, map);

    // The table held 256 entries when the palette was built from it.
    std::uint8_t* table = image.file_data.data() + kColourTableOffset;
    // Copies at most 256 entries. A shorter palette leaves the remaining old entries in the table.
    const std::size_t copied = std::min(kRemapColours, palette->entries.size());
    for (std::size_t i = 0; i < copied; ++i) {
        table[4 * i + 0] = palette->entries[i].blue;
        table[4 * i + 1] = palette->entries[i].green;
        table[4 * i + 2] = palette->entries[i].red;
    }
    // The image now shares the given palette, and palette_borrowed is set.
    image.palette = palette;
    image.palette_borrowed = true;
}

// Resets every field by assigning a default-constructed image.
void bitmap_release(BitmapImage& image) { image = BitmapImage{}; }

}  // namespace kelvra::ventrix::frontend
