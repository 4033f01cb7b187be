// The frame buffer (see frame_buffer.h).
#include "sunvel/player/frame_buffer.h"

#include <cstring>

#include "common/image/bmp.h"

namespace kelvra::sunvel::player {
namespace {

// Little-endian stores, the byte order of the DIB header fields.
void put16(std::uint8_t* at, std::uint32_t v) {
    at[0] = std::uint8_t(v);
    at[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = std::uint8_t(v >> (8 * i));
}

}  // namespace

// With height 200, width 320 and 16 bits there are 238 rows and 2 * 320 * 238 = 152,320 pixel
// bytes. The logical palette header (0x300, 256 entries) is written only when that block is first
// allocated; later calls keep both blocks.
bool FrameBuffer::create(int width, int height, int bits, const Masks& masks) {
    if (width <= 0 || height <= 0 || (bits != 8 && bits != 16 && bits != 24)) return false;
    if (!m_info) m_info = std::make_unique<std::array<std::uint8_t, kInfoSize>>();
    if (!m_logPalette) {
        m_logPalette = std::make_unique<std::array<std::uint8_t, kLogPaletteSize>>();
        put16(m_logPalette->data(), 0x300);
        put16(m_logPalette->data() + 2, 256);
    }
    std::uint8_t* h = m_info->data();
    const std::uint32_t rows = std::uint32_t(height) + kBandRows;
    put32(h + 0, 40);
    put32(h + 4, std::uint32_t(width));
    put32(h + 8, rows);  // positive: bottom-up
    put16(h + 12, 1);
    put16(h + 14, std::uint32_t(bits));
    // Only 16 bits uses bit fields; the masks are written for every depth.
    put32(h + 16, bits == 16 ? 3 : 0);  // BI_BITFIELDS or BI_RGB
    put32(h + 20, std::uint32_t((bits + 7) / 8) * std::uint32_t(width) * rows);
    put32(h + 24, 100);
    put32(h + 28, 100);
    put32(h + 32, 256);
    put32(h + 36, 256);
    put32(h + 40, masks.red);
    put32(h + 44, masks.green);
    put32(h + 48, masks.blue);
    m_width = width;
    m_height = height;
    m_bits = bits;
    m_pixels.assign(std::size_t((bits + 7) / 8) * std::size_t(width) * rows, 0);
    return true;
}

void FrameBuffer::free() {
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_info.reset();
    m_logPalette.reset();
}

// The block holds 256 RGB triples, and byte 1023 is its last byte. The colour table is stored as
// blue, green, red, and the logical palette as red, green, blue with a zero flag byte. For kind 3
// a 6-bit value is scaled up, e.g. 63 becomes 252.
void FrameBuffer::loadPalette(const std::uint8_t* block, std::uint32_t kind) {
    if (!m_info || !m_logPalette) return;
    std::uint8_t* table = m_info->data() + 40;
    std::uint8_t* log = m_logPalette->data() + 4;
    for (int i = 0; i < 256; ++i) {
        std::uint8_t rgb[3];
        for (int c = 0; c < 3; ++c) {
            const std::uint8_t v = block[3 * i + c];
            rgb[c] = kind == 3 ? std::uint8_t(((v * 4) & 0xFF) | (v / 64)) : v;
        }
        table[4 * i] = rgb[2];
        table[4 * i + 1] = rgb[1];
        table[4 * i + 2] = rgb[0];
        log[4 * i] = rgb[0];
        log[4 * i + 1] = rgb[1];
        log[4 * i + 2] = rgb[2];
        log[4 * i + 3] = 0;
    }
    // Entry 255 is forced to white for kind 3, or when the lowest bit of byte 1023 is clear.
    if (kind == 3 || (block[1023] & 1) == 0) {
        std::memset(table + 4 * 255, 255, 3);
        std::memset(log + 4 * 255, 255, 3);
    }
    // The flag asks the next paint to realize the new palette, and the counter lets painters drop
    // cached colours.
    realizePalette = true;
    ++paletteGeneration;
}

// Reads the blue, green, red entry back as 0xRRGGBB.
std::uint32_t FrameBuffer::paletteRgb(int i) const {
    if (!m_info) return 0;
    const std::uint8_t* e = m_info->data() + 40 + 4 * i;
    return std::uint32_t(e[2]) << 16 | std::uint32_t(e[1]) << 8 | e[0];
}

// In a bottom-up DIB, memory row 0 is the bottom of the image, so the strip's top row lands in row
// 37 and the band shows below the movie. The strip must hold 38 full rows.
void FrameBuffer::copySubtitleStrip(const std::uint8_t* strip) {
    if (!exists() || !strip) return;
    const std::size_t row = rowBytes();
    for (int r = 0; r < kBandRows; ++r)
        std::memcpy(m_pixels.data() + std::size_t(kBandRows - 1 - r) * row, strip + std::size_t(r) * row, row);
}

// 16 bits adds the 12 mask bytes after the header. 8 and 24 bits carry the full 1,024-byte colour
// table.
std::vector<std::uint8_t> FrameBuffer::bmpFile() const {
    if (!exists()) return {};
    const std::size_t tableBytes = m_bits == 16 ? 12 : 1024;
    return kelvra::image::encodeBmpOfDib({m_info->data(), 40 + tableBytes}, m_pixels);
}

}  // namespace kelvra::sunvel::player
