// Pixel writers (see writers.h). Each format is a small policy that turns
// one group of four picture pixels into output bytes; one row driver runs
// the groups with or without the window countdown.
#include "qeldrv32/core/writers.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "qeldrv32/core/window.h"

namespace kelvra::qeldrv32::core {

// Groups are assembled in registers and stored little-endian in one go.
static_assert(std::endian::native == std::endian::little);

namespace {

// Reads a possibly unaligned value through memcpy, so luma, chroma and table pointers need no
// particular alignment; the byte order is little-endian, as the static_assert above requires.
template <typename T>
inline T load(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// The store counterpart of load: one memcpy, so a whole group lands at any byte address in a
// single write.
template <typename T>
inline void store(std::uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// The four lookup indices of a group: pixels 0 and 1 take the first chroma
// word, pixels 2 and 3 the second.
struct GroupIndices {
    unsigned i[4];
};
// Each index is a luma byte ORed with a 16-bit chroma word, and the two only stay apart if the
// chroma word leaves the luma bits clear. Pixels 0-1 use the low half of the four chroma bytes and
// pixels 2-3 the high half, so one group reads exactly two chroma words.
inline GroupIndices groupIndices(const std::uint8_t* luma, const std::uint8_t* chroma) {
    const std::uint32_t l = load<std::uint32_t>(luma);
    const std::uint32_t c = load<std::uint32_t>(chroma);
    const unsigned c0 = c & 0xFFFF, c1 = c >> 16;
    return {{(l & 0xFF) | c0, ((l >> 8) & 0xFF) | c0, ((l >> 16) & 0xFF) | c1, (l >> 24) | c1}};
}

// The table entries of a group's four pixels, in the width T the policy
// assembles them in.
template <typename T>
struct GroupEntries {
    T p[4];
};
// Entries are widened to T, 64-bit unless the policy asks for less, so the shifts by 32 and 48 in
// the wider writers keep every bit.
template <typename P, typename T = std::uint64_t>
inline GroupEntries<T> lookupGroup(const std::uint8_t* luma, const std::uint8_t* chroma, const std::uint8_t* t) {
    const GroupIndices g = groupIndices(luma, chroma);
    return {{T(P::entry(t, g.i[0])), T(P::entry(t, g.i[1])), T(P::entry(t, g.i[2])), T(P::entry(t, g.i[3]))}};
}

inline std::uint32_t dup8(std::uint32_t v) { return v | (v << 8); }
inline std::uint32_t dup16(std::uint32_t v) { return v | (v << 16); }

struct Index8 {
    static constexpr unsigned kBytes = 1;
    static std::uint32_t entry(const std::uint8_t* t, unsigned i) { return t[i]; }
    template <bool Dbl>
    static void group(std::uint8_t* out, const std::uint8_t* luma, const std::uint8_t* chroma,
                      const std::uint8_t* t) {
        // Four 8-bit entries fit in 32 bits. At double width, dup8 repeats each byte, so entries
        // 1, 2, 3, 4 come out as bytes 1, 1, 2, 2, 3, 3, 4, 4 in one 64-bit store.
        const auto [p0, p1, p2, p3] = lookupGroup<Index8, std::uint32_t>(luma, chroma, t).p;
        if constexpr (Dbl) {
            store<std::uint64_t>(out, std::uint64_t(dup8(p0) | (dup8(p1) << 16)) |
                                          (std::uint64_t(dup8(p2) | (dup8(p3) << 16)) << 32));
        } else {
            store<std::uint32_t>(out, p0 | (p1 << 8) | (p2 << 16) | (p3 << 24));
        }
    }
};

struct Luma8 {
    static constexpr unsigned kBytes = 1;
    // The entry is the low byte of the combined index. Only tailPixels calls it, because group
    // copies the luma bytes directly and never reads the chroma.
    static std::uint32_t entry(const std::uint8_t*, unsigned i) { return i & 0xFF; }
    template <bool Dbl>
    static void group(std::uint8_t* out, const std::uint8_t* luma, const std::uint8_t*,
                      const std::uint8_t*) {
        const std::uint32_t l = load<std::uint32_t>(luma);
        if constexpr (Dbl) {
            const std::uint32_t lo = dup8(l & 0xFF) | (dup8((l >> 8) & 0xFF) << 16);
            const std::uint32_t hi = dup8((l >> 16) & 0xFF) | (dup8(l >> 24) << 16);
            store<std::uint64_t>(out, lo | (std::uint64_t(hi) << 32));
        } else {
            // At single width the four luma bytes are copied unchanged as one 32-bit store.
            store<std::uint32_t>(out, l);
        }
    }
};

struct Rgb16 {
    static constexpr unsigned kBytes = 2;
    // Table entries are 2 bytes each, so index i sits at byte 2 * i.
    static std::uint32_t entry(const std::uint8_t* t, unsigned i) { return load<std::uint16_t>(t + 2 * i); }
    template <bool Dbl>
    static void group(std::uint8_t* out, const std::uint8_t* luma, const std::uint8_t* chroma,
                      const std::uint8_t* t) {
        const auto [p0, p1, p2, p3] = lookupGroup<Rgb16>(luma, chroma, t).p;
        if constexpr (Dbl) {
            store<std::uint64_t>(out, dup16(std::uint32_t(p0)) | (std::uint64_t(dup16(std::uint32_t(p1))) << 32));
            store<std::uint64_t>(out + 8,
                                 dup16(std::uint32_t(p2)) | (std::uint64_t(dup16(std::uint32_t(p3))) << 32));
        } else {
            // The four 16-bit entries are packed into one 64-bit store, pixel 0 in the lowest two
            // bytes.
            store<std::uint64_t>(out, p0 | (p1 << 16) | (p2 << 32) | (p3 << 48));
        }
    }
};

struct Rgb24 {
    static constexpr unsigned kBytes = 3;
    // The table uses a 4-byte stride but only three bytes per entry are output. The mask clears
    // the fourth byte so it cannot leak into the next pixel when the entries are packed.
    static std::uint32_t entry(const std::uint8_t* t, unsigned i) {
        return load<std::uint32_t>(t + 4 * i) & 0xFFFFFF;
    }
    template <bool Dbl>
    static void group(std::uint8_t* out, const std::uint8_t* luma, const std::uint8_t* chroma,
                      const std::uint8_t* t) {
        const auto [p0, p1, p2, p3] = lookupGroup<Rgb24>(luma, chroma, t).p;
        // The group's 3-byte pixels staged in 64-bit words, stored whole.
        if constexpr (Dbl) {
            // Double width is eight 3-byte pixels (24 bytes) written as three 64-bit stores. A
            // pixel that straddles a word is split: the second copy of p1 puts its low two bytes
            // at bytes 6-7, and p1 >> 16 puts its third byte at byte 8.
            store<std::uint64_t>(out, p0 | (p0 << 24) | (p1 << 48));
            store<std::uint64_t>(out + 8, (p1 >> 16) | (p1 << 8) | (p2 << 32) | (p2 << 56));
            store<std::uint64_t>(out + 16, (p2 >> 8) | (p3 << 16) | (p3 << 40));
        } else {
            // Single width is 12 bytes, written as an 8-byte and a 4-byte store. p2 is split: its
            // low two bytes end the first word, and p2 >> 16 starts the second.
            store<std::uint64_t>(out, p0 | (p1 << 24) | (p2 << 48));
            store<std::uint32_t>(out + 8, std::uint32_t((p2 >> 16) | (p3 << 8)));
        }
    }
};

struct Rgb32 {
    static constexpr unsigned kBytes = 4;
    static std::uint32_t entry(const std::uint8_t* t, unsigned i) { return load<std::uint32_t>(t + 4 * i); }
    template <bool Dbl>
    static void group(std::uint8_t* out, const std::uint8_t* luma, const std::uint8_t* chroma,
                      const std::uint8_t* t) {
        const auto [p0, p1, p2, p3] = lookupGroup<Rgb32>(luma, chroma, t).p;
        if constexpr (Dbl) {
            // At double width each 32-bit entry is stored twice in one 64-bit word.
            store<std::uint64_t>(out, p0 | (p0 << 32));
            store<std::uint64_t>(out + 8, p1 | (p1 << 32));
            store<std::uint64_t>(out + 16, p2 | (p2 << 32));
            store<std::uint64_t>(out + 24, p3 | (p3 << 32));
        } else {
            store<std::uint64_t>(out, p0 | (p1 << 32));
            store<std::uint64_t>(out + 8, p2 | (p3 << 32));
        }
    }
};

// Writes only the low kBytes bytes of v, one at a time, so a tail pixel never writes beyond its
// own bytes the way the wide group stores would.
template <typename P>
inline void storePixel(std::uint8_t* out, std::uint32_t v) {
    for (unsigned b = 0; b < P::kBytes; ++b) out[b] = static_cast<std::uint8_t>(v >> (8 * b));
}

// Everything a row needs, fixed for the whole picture.
template <typename P, bool Dbl>
struct RowWriter {
    // One group is four pixels at output size. For example, Rgb16 at double width gives 4 * 2 * 2
    // = 16 bytes.
    static constexpr std::size_t kGroupBytes = 4 * P::kBytes * (Dbl ? 2 : 1);
    static constexpr std::size_t kPixelBytes = P::kBytes * (Dbl ? 2 : 1);

    const DrawJob& job;
    std::size_t fullGroups;
    unsigned tail;  // pixels after the last whole group (widths the codec does not use)

    // Width 322 gives 80 full groups and a tail of 2 pixels.
    explicit RowWriter(const DrawJob& j) : job(j), fullGroups(j.width / 4), tail(j.width % 4) {}

    // Luma rows are packed with no padding, width bytes apart.
    const std::uint8_t* lumaRow(std::uint32_t row) const { return job.luma + std::size_t(row) * job.width; }
    const std::uint8_t* chromaRow(std::uint32_t row) const {
        // Two picture rows share one chroma row of width / 2 words (width bytes). A null chroma
        // plane gives null here, and groups and tailPixels pass that through.
        return job.chroma ? job.chroma + std::size_t(row / 2) * (job.width / 2) * 2 : nullptr;
    }
    std::size_t rowBytes() const { return std::size_t(job.width) * kPixelBytes; }

    // Writes count groups starting at group first. Each group advances luma by 4 bytes and chroma
    // by 4 bytes (two words).
    void groups(std::uint8_t* out, std::uint32_t row, std::size_t first, std::size_t count) const {
        const std::uint8_t* l = lumaRow(row) + 4 * first;
        const std::uint8_t* c = chromaRow(row);
        c = c ? c + 4 * first : nullptr;
        for (std::size_t g = 0; g < count; ++g) {
            P::template group<Dbl>(out, l, c, job.table);
            out += kGroupBytes;
            l += 4;
            if (c) c += 4;
        }
    }

    void tailPixels(std::uint8_t* out, std::uint32_t row) const {
        const std::uint8_t* l = lumaRow(row);
        const std::uint8_t* c = chromaRow(row);
        // lastWord is the row's last chroma word; clamping x / 2 to it covers an odd final pixel.
        // For example, width 7 has 3 words, so x = 6 would ask for word 3 and is clamped to word
        // 2.
        const std::size_t lastWord = job.width / 2 ? job.width / 2 - 1 : 0;
        for (std::size_t x = 4 * fullGroups; x < job.width; ++x) {
            // Without chroma the index is the luma byte alone.
            const unsigned chroma = c ? load<std::uint16_t>(c + 2 * std::min(x / 2, lastWord)) : 0;
            const std::uint32_t v = P::entry(job.table, l[x] | chroma);
            storePixel<P>(out, v);
            if (Dbl) storePixel<P>(out + P::kBytes, v);
            out += kPixelBytes;
        }
    }

    // Writes one full row, groups then tail, with no window handling.
    void whole(std::uint8_t* out, std::uint32_t row) const {
        groups(out, row, 0, fullGroups);
        if (tail) tailPixels(out + fullGroups * kGroupBytes, row);
    }
};

template <typename P, bool Dbl>
void drawPlain(const DrawJob& job, std::ptrdiff_t strideBytes, std::uint8_t* first) {
    const RowWriter<P, Dbl> w(job);
    std::uint8_t* out = first;
    for (std::uint32_t row = 0; row < job.height; ++row) {
        w.whole(out, row);
        if (row + 1 < job.height) out += strideBytes;
    }
}

// Top-down output with the countdown to each 64 KB boundary, one unit per
// group; the address is handed to the window hook whenever the count runs out.
template <typename P, bool Dbl>
void drawCounted(const DrawJob& job, std::ptrdiff_t strideBytes) {
    using W = RowWriter<P, Dbl>;
    const W w(job);
    // kUnit is one group's bytes, and the countdown is measured in groups. For example, Index8 at
    // single width has kUnit 4 and kPerWindow 16384.
    constexpr std::int64_t kUnit = std::int64_t(W::kGroupBytes);
    constexpr std::int64_t kPerWindow = std::int64_t(kWindowSize) / kUnit;
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(job.destination);
    // Counts the groups left before the next 64 KB boundary. Example: a destination of 0xA0000
    // with width 320 and pitch 320 starts at 16384, and each row uses 80. After 204 rows 64
    // remain, so row 204 writes 64 groups and the count reaches 0. The count is then reset and the
    // address advanced; the default rule maps 0xB0000 back to 0xA0000, and the row's last 16
    // groups are written there.
    std::int64_t count = std::int64_t(kWindowSize - address % kWindowSize) / kUnit;
    // rest is the gap in bytes from the end of one row's pixels to the start of the next. It is
    // taken off the countdown in whole groups.
    const std::int64_t rest = std::int64_t(strideBytes) - std::int64_t(w.rowBytes());
    auto next = [&]() { address = advanceWindow(job.hook, address); };

    for (std::uint32_t row = 0; row < job.height; ++row) {
        std::size_t g = 0;
        while (g < w.fullGroups) {
            // A count at or below zero (a destination within one unit of a
            // boundary, or a pitch wider than a window) cannot reach zero again
            // inside the row.
            const std::size_t left = w.fullGroups - g;
            // A positive count limits the run to the groups before the boundary; otherwise the
            // rest of the row goes in one run.
            const std::size_t run = count > 0 ? std::min<std::size_t>(left, std::size_t(count)) : left;
            w.groups(reinterpret_cast<std::uint8_t*>(address), row, g, run);
            address += run * W::kGroupBytes;
            g += run;
            count -= std::int64_t(run);
            if (count == 0) {
                count = kPerWindow;
                next();
            }
        }
        if (w.tail) {
            w.tailPixels(reinterpret_cast<std::uint8_t*>(address), row);
            address += w.tail * W::kPixelBytes;
            // The tail pixels take one unit off the count, whatever their byte size.
            if (--count == 0) {
                count = kPerWindow;
                next();
            }
        }
        address += static_cast<std::uintptr_t>(rest);
        count -= rest / kUnit;
        // If the row gap crossed the boundary, the count is at or below zero. One window's worth
        // of units is added back and the address is advanced once.
        if (count <= 0) {
            count += kPerWindow;
            next();
        }
    }
}

template <typename P, bool Dbl, bool Counted>
void drawWith(const DrawJob& job) {
    // Pitch in pixels becomes bytes: pitch times bytes per pixel, doubled at double width. For
    // example, Rgb16 at double width with pitch 640 gives 2560 bytes.
    const std::ptrdiff_t strideBytes =
        std::ptrdiff_t(job.pitch) * std::ptrdiff_t(P::kBytes) * (Dbl ? 2 : 1);
    // Bottom-up output starts at the last row and steps backwards. It never uses the countdown or
    // the window hook, whatever Counted says.
    if (job.bottomUp) {
        std::uint8_t* last = job.destination + std::ptrdiff_t(job.height - 1) * strideBytes;
        drawPlain<P, Dbl>(job, -strideBytes, last);
    } else if (Counted) {
        drawCounted<P, Dbl>(job, strideBytes);
    } else {
        drawPlain<P, Dbl>(job, strideBytes, job.destination);
    }
}

template <typename P, bool Counted>
void drawFormat(const DrawJob& job) {
    // The runtime flag picks a template instantiation, so the group loops carry no per-pixel width
    // branch.
    if (job.doubleWidth) {
        drawWith<P, true, Counted>(job);
    } else {
        drawWith<P, false, Counted>(job);
    }
}

}  // namespace

unsigned bytesPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::Index8:
    case PixelFormat::Luma8: return 1;
    case PixelFormat::Rgb16: return 2;
    case PixelFormat::Rgb24: return 3;
    case PixelFormat::Rgb32: return 4;
    }
    // Reached only by a value outside the five named formats; it gives 0.
    return 0;
}

void drawPicture(const DrawJob& job) {
    // An empty picture returns before anything is written. This also keeps height - 1 in drawWith
    // from wrapping.
    if (job.width == 0 || job.height == 0) return;
    switch (job.format) {
    // The second argument selects counted top-down output. Rgb24 and Rgb32 always go through
    // drawPlain.
    case PixelFormat::Index8: drawFormat<Index8, true>(job); break;
    case PixelFormat::Luma8: drawFormat<Luma8, true>(job); break;
    case PixelFormat::Rgb16: drawFormat<Rgb16, true>(job); break;
    case PixelFormat::Rgb24: drawFormat<Rgb24, false>(job); break;
    case PixelFormat::Rgb32: drawFormat<Rgb32, false>(job); break;
    }
}

}  // namespace kelvra::qeldrv32::core
