// The plain reference decoder (see reference.h).
#include "tests/qeldrv32/support/reference.h"

#include <algorithm>

namespace kelvra::qeldrv32::test {

// Stream layout: s[0] is the pair count n, s[1] the end symbol e, then n pairs of child bytes,
// then the bits, most significant first. Children below e are output symbols, e ends decoding, and
// e+1 to e+n are internal nodes with the root at e+n. With e = 32 and n = 32 the root is 64, and
// node 33 uses the first pair.
std::vector<std::uint8_t> referenceTreeDecode(const std::uint8_t* s) {
    const unsigned n = s[0], e = s[1], root = e + n;
    const std::uint8_t* bits = s + 2 + 2 * n;
    std::vector<std::uint8_t> out;
    unsigned node = root;
    for (std::size_t pos = 0;; ++pos) {
        const unsigned bit = (bits[pos / 8] >> (7 - pos % 8)) & 1;
        // Node e+k's pair starts at byte 2 + 2(k-1); bit 0 picks the first child.
        const unsigned child = s[2 + 2 * (node - e - 1) + bit];
        if (child == e) return out;
        if (child < e) {
            out.push_back(std::uint8_t(child));
            node = root;
        } else {
            node = child;
        }
    }
}

// 0x00-0x7F: a match of length 3 to 10, offset 1 to 1024. 0x80-0xBF: length 4 to 67, offset up to
// 16384, literal count in b1's top bits. 0xC0-0xDF: length up to 1028, offset up to 131072.
// 0xE0-0xFB: 4 to 112 literals only. 0xFC-0xFF: 0 to 3 literals, then end. Literals are always
// copied before the match.
Bytes referenceUnpack(const std::uint8_t* in) {
    Bytes out;
    for (;;) {
        const unsigned op = *in++;
        unsigned literals = 0, offset = 0, length = 0;
        bool end = false;
        if (op < 0x80) {
            const unsigned b1 = *in++;
            literals = op & 3;
            offset = ((op & 0x60) * 8) + b1 + 1;
            length = ((op >> 2) & 7) + 3;
        } else if (op < 0xC0) {
            const unsigned b1 = *in++, b2 = *in++;
            literals = b1 >> 6;
            offset = ((b1 & 0x3F) * 256) + b2 + 1;
            length = (op & 0x3F) + 4;
        } else if (op < 0xE0) {
            const unsigned b1 = *in++, b2 = *in++, b3 = *in++;
            literals = op & 3;
            offset = ((op & 0x10) * 4096) + (b1 * 256) + b2 + 1;
            length = ((op & 0x0C) * 64) + b3 + 5;
        } else if (op < 0xFC) {
            literals = ((op & 0x1F) * 4) + 4;
        } else {
            literals = op & 3;
            end = true;
        }
        for (unsigned i = 0; i < literals; ++i) out.push_back(*in++);
        if (end) return out;
        // The copy is byte by byte from the growing output, so an offset shorter than the length
        // repeats bytes: offset 1, length 3 repeats the last byte three times.
        for (unsigned i = 0; i < length; ++i) out.push_back(out[out.size() - offset]);
    }
}

RefPicture makeRefPicture(std::uint32_t width, std::uint32_t height, std::uint32_t version, bool lumaOnly) {
    RefPicture p;
    p.width = width;
    p.height = height;
    p.version = version;
    p.lumaOnly = lumaOnly;
    p.luma.assign(std::size_t(width) * height, 0);
    // One chroma word per 2x2 luma block: width/2 columns by (height+1)/2 rows, so 5x3 gives 2 x 2
    // words.
    p.chroma.assign(std::size_t(width / 2) * ((height + 1) / 2), 0);
    return p;
}

namespace {

std::uint32_t word32(const std::uint8_t* p) {
    // p[3] is widened first so that the shift by 24 is done on an unsigned value.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
unsigned word16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

// Frame chroma holds a mode word, a count word, count palette words and then a packed index
// stream. For version 4, each entry's two bytes are rewritten inside the frame: bytes below 128
// drop by 2, then the top five bits of each are kept. b=100 and r=200 give 98 & 0xF8 = 96, times 8
// = 0x300, plus 0xC800, for 0xCB00.
void refChroma(RefPicture& p, std::uint8_t* c) {
    const unsigned mode = word16(c), count = word16(c + 2);
    if (p.version == 4) {
        for (unsigned k = 0; k < (count & 0xFF); ++k) {
            int b = c[4 + 2 * k], r = c[5 + 2 * k];
            if (b < 128) b = std::max(b - 2, 0);
            if (r < 128) r = std::max(r - 2, 0);
            const unsigned w = ((r & 0xF8) * 256) + ((b & 0xF8) * 8);
            c[4 + 2 * k] = std::uint8_t(w);
            c[5 + 2 * k] = std::uint8_t(w >> 8);
        }
    }
    // Palette entries are numbered from 1.
    auto entry = [&](unsigned k) { return std::uint16_t(word16(c + 4 + 2 * (k - 1))); };
    const Bytes idx = referenceUnpack(c + 4 + 2 * count);
    const std::size_t rowWords = p.width / 2;
    if (mode != 0) {
        for (std::size_t i = 0; i < idx.size(); ++i) p.chroma[i] = entry(idx[i]);
        return;
    }
    // In mode 0, one index per 4x4 luma block fills its 2x2 chroma words, and index 0 leaves them
    // as they were.
    std::size_t i = 0;
    for (std::uint32_t r = 0; r < p.height / 4; ++r)
        for (std::uint32_t col = 0; col < p.width / 4; ++col) {
            const unsigned k = idx[i++];
            if (k == 0) continue;
            for (unsigned dy = 0; dy < 2; ++dy)
                for (unsigned dx = 0; dx < 2; ++dx) p.chroma[(2 * r + dy) * rowWords + 2 * col + dx] = entry(k);
        }
    // Chroma rows past 2*(height/4) repeat the last filled row. Height 7 gives ((8) - 4)/2 = 2
    // extra rows, rows 2 and 3, copied from row 1.
    const unsigned extra = (((p.height + 1) & ~1u) - (p.height & ~3u)) / 2;
    const std::size_t last = 2 * (p.height / 4) - 1;
    for (unsigned e = 1; e <= extra; ++e)
        for (std::size_t x = 0; x < rowWords; ++x) p.chroma[(last + e) * rowWords + x] = p.chroma[last * rowWords + x];
}

// Even columns hold 2v with v from 0 to 31. Row 0 predicts v from its left neighbour, and later
// rows from the even sample above, halved. Odd columns hold the sum of their neighbours' v, and
// the last column repeats its left neighbour. Symbols 3 and 5 give row[0]=6, row[2]=16 and
// row[1]=11.
void refIntra(RefPicture& p, const std::vector<std::uint8_t>& s) {
    const std::uint32_t w = p.width;
    std::size_t k = 0;
    for (std::uint32_t y = 0; y < p.height; ++y) {
        std::uint8_t* row = &p.luma[std::size_t(y) * w];
        const std::uint8_t* above = y ? row - w : nullptr;
        unsigned v;
        if (y == 0) v = s[k++];
        else v = (above[0] / 2 + s[k++]) % 32;
        row[0] = std::uint8_t(2 * v);
        for (std::uint32_t x = 2; x <= w - 2; x += 2) {
            const unsigned base = y == 0 ? v : above[x] / 2u;
            const unsigned v2 = (base + s[k++]) % 32;
            row[x] = std::uint8_t(2 * v2);
            row[x - 1] = std::uint8_t(v + v2);
            v = v2;
        }
        row[w - 1] = std::uint8_t(2 * v);
    }
}

// Each symbol adds twice its value, modulo 64, to an even column: 60 plus symbol 3 gives 2. Odd
// columns become the floor mean of their neighbours.
void refDelta(RefPicture& p, const std::vector<std::uint8_t>& s) {
    const std::uint32_t w = p.width;
    std::size_t k = 0;
    for (std::uint32_t y = 0; y < p.height; ++y) {
        std::uint8_t* row = &p.luma[std::size_t(y) * w];
        row[0] = std::uint8_t((row[0] + 2 * s[k++]) % 64);
        for (std::uint32_t x = 2; x <= w - 2; x += 2) {
            row[x] = std::uint8_t((row[x] + 2 * s[k++]) % 64);
            row[x - 1] = std::uint8_t((row[x - 2] + row[x]) / 2);
        }
        row[w - 1] = row[w - 2];
    }
}

// Each 4-byte group of both streams is summed as little-endian numbers and then doubled, so
// carries cross bytes. Bytes 0x80 and 0x80 give 0x100, doubled to 0x200, which adds 0 to the first
// odd sample and 2 to the second, modulo 64. Groups that sum to zero are skipped.
void refRefine(RefPicture& p, const Bytes& a, const Bytes* b) {
    const std::size_t used = 2 * (a.size() / 2);
    for (std::size_t g = 0; g < used; g += 4) {
        std::uint32_t number = 0;
        for (int i = 0; i < 4; ++i) {
            const std::size_t j = g + i;
            if (j < a.size()) number += std::uint32_t(a[j]) << (8 * i);
            if (b && j < b->size()) number += std::uint32_t((*b)[j]) << (8 * i);
        }
        number *= 2;
        if (number == 0) continue;
        for (std::size_t i = 0; i < std::min<std::size_t>(4, used - g); ++i) {
            std::uint8_t& t = p.luma[2 * (g + i) + 1];
            t = std::uint8_t((t + ((number >> (8 * i)) & 0xFF)) % 64);
        }
    }
}

}  // namespace

// Word 0 is the frame kind and word 4 the chroma offset from f+4; the luma section starts at f+8.
// An intra frame has one refinement offset and its tree stream at +4; a delta frame has two
// offsets and its stream at +8. Offsets count from the luma section, and quick skips refinements.
void referenceDecode(RefPicture& p, Bytes& frame, bool quick) {
    std::uint8_t* f = frame.data();
    const std::uint32_t kind = word32(f), chromaOffset = word32(f + 4);
    if (!p.lumaOnly && chromaOffset != 0) refChroma(p, f + 4 + chromaOffset);
    const std::uint8_t* l = f + 8;
    if (kind == 0) {
        refIntra(p, referenceTreeDecode(l + 4));
        if (!quick && word32(l) != 0) refRefine(p, referenceUnpack(l + word32(l)), nullptr);
        return;
    }
    refDelta(p, referenceTreeDecode(l + 8));
    if (quick || word32(l) == 0) return;
    const Bytes first = referenceUnpack(l + word32(l));
    if (word32(l + 4) == 0) {
        refRefine(p, first, nullptr);
    } else {
        const Bytes second = referenceUnpack(l + word32(l + 4));
        refRefine(p, first, &second);
    }
}

std::uint32_t referenceEntry(const RefTableParams& p, unsigned index) {
    // Index bits 11-15 give a, bits 6-10 give b and bits 0-5 give y, the same split as luma ORed
    // into chroma words with their low six bits clear.
    const int a = int(index >> 11), b = int((index >> 6) & 31), y = int(index & 63);
    const int s = int(p.saturation % 256) + 1;
    int dr = 0, db = 0, dg = 0;
    if (!p.lumaOnly) {
        dr = (s * (8 * a - 128)) / 256;
        db = (s * (8 * b - 128)) / 256;
        dg = (-130 * dr) / 256 - (50 * db) / 256;
    }
    // Without a curve, Y runs 0 to 252 in steps of 4.
    const int Y = p.curve ? p.curve[4 * y] : 4 * y;
    std::uint32_t out = 0;
    const std::uint32_t masks[3] = {p.red, p.green, p.blue};
    const int values[3] = {Y + dr, Y + dg, Y + db};
    for (int ch = 0; ch < 3; ++ch) {
        const std::uint32_t m = masks[ch];
        if (m == 0) continue;
        // Finds the mask's lowest set bit and the length of that first run. Runs of 8 bits or
        // fewer take the top n bits with rounding; wider runs place all 8 at the top of the run.
        // Red 0xF800 gives pos 11, n 5, shift 3 and bias 4, so 200 becomes 204 >> 3 = 25, or
        // 0xC800.
        int pos = 0;
        while (!((m >> pos) & 1)) ++pos;
        int n = 0;
        while (pos + n < 32 && ((m >> (pos + n)) & 1)) ++n;
        const int r = n <= 8 ? 8 - n : 0;
        const int l = n <= 8 ? pos : pos + n - 8;
        const int bias = r > 0 ? 1 << (r - 1) : 0;
        const int v = std::clamp(values[ch] + bias, 0, 255);
        out |= (std::uint32_t(v) >> r) << l;
    }
    return out;
}

void referenceDraw(const RefPicture& p, const std::vector<std::uint32_t>& table, const RefDraw& d, Bytes& out,
                   std::size_t at) {
    // Each pixel is written little-endian, twice when doubling. Rows step pitch*rep*bytesPerPixel
    // bytes, so pitch 640 at 2 bytes doubled steps 2560. bottomUp reverses the row order.
    const std::size_t rep = d.doubleWidth ? 2 : 1;
    const std::size_t rowStep = d.pitch * rep * d.bytesPerPixel;
    for (std::uint32_t y = 0; y < p.height; ++y) {
        const std::uint32_t outRow = d.bottomUp ? p.height - 1 - y : y;
        std::size_t o = at + outRow * rowStep;
        for (std::uint32_t x = 0; x < p.width; ++x) {
            const unsigned level = p.luma[std::size_t(y) * p.width + x];
            std::uint32_t v;
            if (d.lumaCopy) {
                v = level;
            } else {
                const unsigned chroma = p.chroma[std::size_t(y / 2) * (p.width / 2) + x / 2];
                v = table[level | chroma];
            }
            for (std::size_t r = 0; r < rep; ++r)
                for (unsigned b = 0; b < d.bytesPerPixel; ++b) out[o++] = std::uint8_t(v >> (8 * b));
        }
    }
}

// Counts output in units of four pixels, unit = 4 * bytesPerPixel * rep. A call is recorded
// whenever the running count crosses a 65536-byte boundary. At 2 bytes, width and pitch 640 and
// startMod 0, a unit is 8 bytes, a row is 160 units and the first call comes at offset 65536, in
// row 51.
std::vector<std::int64_t> referenceHookOffsets(std::uint32_t width, std::uint32_t height, const RefDraw& d,
                                               std::uint32_t startMod) {
    const std::int64_t rep = d.doubleWidth ? 2 : 1;
    const std::int64_t unit = 4 * d.bytesPerPixel * rep;
    std::vector<std::int64_t> calls;
    std::int64_t address = 0;
    std::int64_t count = (65536 - startMod) / unit;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t g = 0; g < (width / 2 + 1) / 2; ++g) {
            address += unit;
            if (--count == 0) {
                count = 65536 / unit;
                calls.push_back(address);
            }
        }
        const std::int64_t rest = std::int64_t(d.pitch) * rep * d.bytesPerPixel - std::int64_t(width) * rep * d.bytesPerPixel;
        address += rest;
        // Row padding is counted in whole units. If the count goes to zero or below, a call is
        // recorded at the row end and the count refilled.
        count -= rest / unit;
        if (count <= 0) {
            count += 65536 / unit;
            calls.push_back(address);
        }
    }
    return calls;
}

}  // namespace kelvra::qeldrv32::test
