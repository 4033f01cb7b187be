/*
 * Rebuilds a picture's luma and chroma planes from one frame and turns them into pixel bytes.
 * decodeFrame decodes chroma first, unpacking its indices into the shared work buffer, then the
 * luma symbols through the prefix tree into intraLuma or deltaLuma, then, unless quick, refinement
 * bytes unpacked into work again and added to the odd luma positions. The planes persist between
 * frames, so delta frames and block chroma build on the previous frame. buildTable makes the
 * 65536-entry lookup that draw indexes with a luma level ORed into a chroma word.
 */
#include "reference_decoder.h"

#include <algorithm>

#include "common/lz/lz.h"

namespace qelref {

namespace {

// Little-endian read; the top byte is widened first so a set high bit stays out of the int sign
// bit, and the caller must keep at + 3 inside f.
std::uint32_t word32(const std::vector<std::uint8_t>& f, std::size_t at) {
    return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (std::uint32_t(f[at + 3]) << 24);
}
std::uint16_t word16(const std::vector<std::uint8_t>& f, std::size_t at) {
    return static_cast<std::uint16_t>(f[at] | (f[at + 1] << 8));
}

// Layout: inner-node count n, end code e, n child pairs, then code bits, most significant first.
// Ids below e are symbols, and inner id e + k uses pair k - 1, so the root e + n is the last pair.
// Example: {1, 0, 0, 0, 0x00} has root 1, whose first child 0 is the end code, so no symbols come
// out.
std::vector<int> treeDecode(const std::vector<std::uint8_t>& f, std::size_t at) {
    const int n = f[at], e = f[at + 1];
    const int root = e + n;
    std::vector<int> out;
    std::size_t bitPos = (at + 2 + 2 * n) * 8;
    int node = root;
    for (;;) {
        const int bit = (f[bitPos / 8] >> (7 - bitPos % 8)) & 1;
        ++bitPos;
        const int pair = node - e - 1;
        const int child = f[at + 2 + 2 * pair + bit];
        if (child == e) return out;
        if (child < e) {
            out.push_back(child);
            node = root;
        } else {
            node = child;
        }
    }
}

std::size_t lzInto(std::vector<std::uint8_t>& dst, std::size_t dstAt, const std::vector<std::uint8_t>& f,
                   std::size_t at) {
    auto r = kelvra::lz::unpack(f.data() + at, f.size() - at, dst.data() + dstAt, dst.size() - dstAt);
    return r.produced;
}

// Refinement byte j is doubled and added to luma index 2j + 1 modulo 64, and an odd count drops
// its last byte. Bytes are doubled as little-endian words, after the second stream's word at n + g
// is added, so carries cross targets: bytes 0x80, 0x00 give 0x100, adding 0 and then 1. Bytes read
// past targets in the last group reach only high bytes that are discarded.
void applyRefinements(Picture& p, std::size_t n, bool twoStreams) {
    const std::size_t targets = 2 * (n / 2);
    for (std::size_t g = 0; g < targets; g += 4) {
        std::uint32_t number = 0;
        for (int i = 0; i < 4; ++i) number |= std::uint32_t(p.work[g + i]) << (8 * i);
        if (twoStreams) {
            std::uint32_t second = 0;
            for (int i = 0; i < 4; ++i) second |= std::uint32_t(p.work[n + g + i]) << (8 * i);
            number += second;
        }
        number *= 2;
        const std::size_t used = std::min<std::size_t>(4, targets - g);
        for (std::size_t i = 0; i < used; ++i) {
            std::uint8_t& level = p.luma[2 * (g + i) + 1];
            level = static_cast<std::uint8_t>((level + ((number >> (8 * i)) & 0xFF)) % 64);
        }
    }
}

// Takes w / 2 symbols a row, one for column 0 and one for each even column from 2. Even columns
// get twice a 0..31 value, odd columns the exact mean of their neighbours, and the last column a
// copy. Row 0 steps from the left neighbour, later rows from the value above: symbols 3 and 30
// give v 3 and then 1, so columns 0 to 2 become 6, 4, 2.
void intraLuma(Picture& p, const std::vector<int>& symbols) {
    const std::uint32_t w = p.width;
    std::size_t k = 0;
    for (std::uint32_t y = 0; y < p.height; ++y) {
        std::uint8_t* row = &p.luma[y * w];
        const std::uint8_t* above = y ? &p.luma[(y - 1) * w] : nullptr;
        // The first symbol of row 0 is used unreduced, so it must already be below 32.
        int v = y == 0 ? symbols[k++] : (above[0] / 2 + symbols[k++]) % 32;
        row[0] = static_cast<std::uint8_t>(2 * v);
        for (std::uint32_t x = 2; x < w; x += 2) {
            const int s = symbols[k++];
            const int v2 = y == 0 ? (v + s) % 32 : (above[x] / 2 + s) % 32;
            row[x] = static_cast<std::uint8_t>(2 * v2);
            row[x - 1] = static_cast<std::uint8_t>(v + v2);
            v = v2;
        }
        row[w - 1] = static_cast<std::uint8_t>(2 * v);
    }
}

// Even columns add twice their symbol to the previous level modulo 64, so 60 plus symbol 3 gives
// 2. Odd columns are recomputed as floored means, which drops earlier refinements.
void deltaLuma(Picture& p, const std::vector<int>& symbols) {
    const std::uint32_t w = p.width;
    std::size_t k = 0;
    for (std::uint32_t y = 0; y < p.height; ++y) {
        std::uint8_t* row = &p.luma[y * w];
        row[0] = static_cast<std::uint8_t>((row[0] + 2 * symbols[k++]) % 64);
        for (std::uint32_t x = 2; x < w; x += 2) {
            row[x] = static_cast<std::uint8_t>((row[x] + 2 * symbols[k++]) % 64);
            row[x - 1] = static_cast<std::uint8_t>((row[x - 2] + row[x]) / 2);
        }
        row[w - 1] = row[w - 2];
    }
}

// Section layout: 16-bit mode, 16-bit count, count table entries, then LZ-packed 1-based indices.
// Version 4 rewrites the entries inside the frame, so a second decode sees changed bytes: blue 20
// and red 100 become 18 and 98 and pack to 0x6080.
void chroma(Picture& p, std::vector<std::uint8_t>& f, std::size_t c) {
    const std::uint16_t mode = word16(f, c);
    const unsigned count = word16(f, c + 2);
    if (p.version == 4) {
        for (unsigned k = 0; k < (count & 0xFF); ++k) {
            int b = f[c + 4 + 2 * k], r = f[c + 5 + 2 * k];
            if (b < 128) b = std::max(0, b - 2);
            if (r < 128) r = std::max(0, r - 2);
            const unsigned w = ((r & 0xF8) * 256) + ((b & 0xF8) * 8);
            f[c + 4 + 2 * k] = static_cast<std::uint8_t>(w);
            f[c + 5 + 2 * k] = static_cast<std::uint8_t>(w >> 8);
        }
    }
    auto entry = [&](unsigned k) { return word16(f, c + 4 + 2 * (k - 1)); };
    const std::size_t n = lzInto(p.work, 0, f, c + 4 + 2 * count);
    const std::uint32_t cw = p.width / 2;
    if (mode != 0) {
        for (std::size_t i = 0; i < n; ++i) p.chroma[i] = entry(p.work[i]);
        return;
    }
    // Mode 0 has one index per 4 x 4 pixels, filling a 2 x 2 square of chroma words; index 0 keeps
    // the previous words.
    const std::uint32_t gridRows = p.height / 4, gridCols = p.width / 4;
    for (std::uint32_t r = 0; r < gridRows; ++r)
        for (std::uint32_t col = 0; col < gridCols; ++col) {
            const unsigned k = p.work[r * gridCols + col];
            if (!k) continue;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) p.chroma[(2 * r + dy) * cw + 2 * col + dx] = entry(k);
        }
    // Height 7 gives extra (8 - 4) / 2 = 2, copying chroma row 1 into rows 2 and 3; height 8 gives
    // 0.
    const std::uint32_t extra = (((p.height + 1) & ~1u) - (p.height & ~3u)) / 2;
    const std::uint32_t last = 2 * gridRows - 1;
    for (std::uint32_t i = 1; i <= extra; ++i)
        std::copy_n(&p.chroma[last * cw], cw, &p.chroma[(last + i) * cw]);
}

struct Channel {
    int right, left, bias;
};

// Finds the lowest set bit p and the length n of the run from it. Fields of up to 8 bits keep the
// value's top n bits, with half a dropped step as bias: 0xF800 gives {3, 11, 4}. Wider fields take
// the value in their top bits, so 0x3FF00000 gives {0, 22, 0}.
Channel place(std::uint32_t mask) {
    int p = 0;
    while (p < 32 && !(mask & (1u << p))) ++p;
    int n = 0;
    while (p + n < 32 && (mask & (1u << (p + n)))) ++n;
    if (n <= 8) return {8 - n, p, 8 - n > 0 ? 1 << (7 - n) : 0};
    return {0, p + n - 8, 0};
}

// The 64-bit shift keeps a shift of 32, which an empty mask produces, defined.
std::uint32_t put(int value, const Channel& ch) {
    const std::uint64_t v = std::uint64_t(value >> ch.right) << ch.left;
    return static_cast<std::uint32_t>(v);
}

}  // namespace

// Work has 4 bytes beyond the luma size, and chroma stays empty when luma only.
Picture makePicture(std::uint32_t width, std::uint32_t height, std::uint32_t version, bool lumaOnly) {
    Picture p;
    p.width = width;
    p.height = height;
    p.version = version;
    p.lumaOnly = lumaOnly;
    p.luma.assign(std::size_t(width) * height, 0);
    if (!lumaOnly) p.chroma.assign(std::size_t(width / 2) * ((height + 1) / 2), 0);
    p.work.assign(std::size_t(width) * height + 4, 0);
    return p;
}

// Word 0 is the kind (0 takes the intra path) and word 4 the chroma offset counted from byte 4.
// The luma section at byte 8 holds one refinement offset, or two, counted from byte 8, and then
// the tree. Chroma goes first because the refinements overwrite work.
void decodeFrame(Picture& p, std::vector<std::uint8_t>& f, bool quick) {
    const std::uint32_t kind = word32(f, 0);
    const std::uint32_t chromaOffset = word32(f, 4);
    if (!p.lumaOnly && chromaOffset) chroma(p, f, 4 + chromaOffset);
    const std::size_t l = 8;
    if (kind == 0) {
        intraLuma(p, treeDecode(f, l + 4));
        const std::uint32_t ref = word32(f, l);
        if (!quick && ref) applyRefinements(p, lzInto(p.work, 0, f, l + ref), false);
    } else {
        deltaLuma(p, treeDecode(f, l + 8));
        const std::uint32_t first = word32(f, l), second = word32(f, l + 4);
        if (!quick && first) {
            const std::size_t n = lzInto(p.work, 0, f, l + first);
            if (second) lzInto(p.work, n, f, l + second);
            applyRefinements(p, n, second != 0);
        }
    }
}

// Index bits 11-15 (a) steer red, bits 6-10 (b) steer blue, green moves against both, and bits 0-5
// hold the level; saturation 255 gives s = 256. Example with 565 masks, level 63 and a = b = 16:
// lum is 252, red 256 clamps to 255 giving 0xF800, green gives 0x07E0, blue 0x001F.
std::vector<std::uint32_t> buildTable(const Masks& masks, const std::uint8_t* curve, std::uint32_t saturation,
                                      bool lumaOnly, bool sixteenBit) {
    Masks m = masks;
    if (sixteenBit) {
        m.red &= 0xFFFF;
        m.green &= 0xFFFF;
        m.blue &= 0xFFFF;
    }
    const Channel red = place(m.red), green = place(m.green), blue = place(m.blue);
    const int s = static_cast<int>(saturation % 256) + 1;
    std::vector<std::uint32_t> table(65536);
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b) {
            int dr = 0, db = 0, dg = 0;
            if (!lumaOnly) {
                dr = (s * (8 * a - 128)) / 256;
                db = (s * (8 * b - 128)) / 256;
                dg = (-130 * dr) / 256 - (50 * db) / 256;
            }
            for (int y = 0; y < 64; ++y) {
                const int lum = curve ? curve[4 * y] : 4 * y;
                const int r = std::clamp(lum + dr + red.bias, 0, 255);
                const int g = std::clamp(lum + dg + green.bias, 0, 255);
                const int bl = std::clamp(lum + db + blue.bias, 0, 255);
                std::uint32_t e = put(r, red) | put(g, green) | put(bl, blue);
                if (sixteenBit) e &= 0xFFFF;
                table[a * 2048 + b * 64 + y] = e;
            }
        }
    return table;
}

std::vector<std::uint8_t> draw(const Picture& p, const std::vector<std::uint32_t>& table, unsigned bpp,
                               bool doubleWidth, bool bottomUp) {
    // Double width writes each pixel twice across and only on even rows, hence 2h - 1 rows; each
    // entry is written lowest byte first.
    const std::uint32_t w = p.width, h = p.height;
    const std::size_t pitch = doubleWidth ? 2 * w : w;
    const std::size_t rows = doubleWidth ? 2 * h - 1 : h;
    std::vector<std::uint8_t> out(rows * pitch * bpp, 0);
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::size_t outRow = (bottomUp ? h - 1 - y : y) * (doubleWidth ? 2 : 1);
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t lum = p.luma[y * w + x];
            std::uint32_t value;
            if (p.lumaOnly && bpp == 1) value = lum;
            else value = table[lum | (p.chroma.empty() ? 0 : p.chroma[(y / 2) * (w / 2) + x / 2])];
            for (unsigned copy = 0; copy < (doubleWidth ? 2u : 1u); ++copy) {
                const std::size_t at = (outRow * pitch + x * (doubleWidth ? 2 : 1) + copy) * bpp;
                for (unsigned i = 0; i < bpp; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
            }
        }
    }
    return out;
}

}  // namespace qelref
