// Intra, delta and refinement steps of the luma plane (see luma_decoder.h).
#include "qeldrv32/core/luma_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvra::qeldrv32::core {

// The refinement lanes rely on the plane's byte order in a 64-bit load.
static_assert(std::endian::native == std::endian::little);

namespace {

inline std::uint8_t level(unsigned v) { return static_cast<std::uint8_t>(v); }

void intraFirstRow(std::uint8_t* row, std::uint32_t width, const std::uint8_t*& s) {
    unsigned v = *s++;  // the first sample is taken whole, not modulo 32
    row[0] = level(2 * v);
    for (std::uint32_t x = 2; x + 1 < width; x += 2) {
        const unsigned next = (v + *s++) & 31;
        row[x] = level(2 * next);
        row[x - 1] = level(v + next);
        v = next;
    }
    row[width - 1] = level(2 * v);
}

// New even levels of a later intra row (predicted from above) and of a
// delta row (changed in place), one column at a time.
struct IntraEven {
    static unsigned level(unsigned above, unsigned s) { return 2 * (((above >> 1) + s) & 31); }
#if defined(__SSE2__)
    static __m128i levels(__m128i above, __m128i s) {
        const __m128i v = _mm_and_si128(_mm_add_epi16(_mm_srli_epi16(above, 1), s), _mm_set1_epi16(31));
        return _mm_add_epi16(v, v);
    }
#endif
};
struct DeltaEven {
    static unsigned level(unsigned old, unsigned s) { return (old + 2 * s) & 63; }
#if defined(__SSE2__)
    static __m128i levels(__m128i old, __m128i s) {
        return _mm_and_si128(_mm_add_epi16(old, _mm_add_epi16(s, s)), _mm_set1_epi16(63));
    }
#endif
};

// One row of an even width: even columns from `source` (the row above, or
// the row itself) and the row's symbols, odd columns the average of their
// new neighbours, the last column a copy of the one before it. Eight even
// columns at a time: a 16-byte chunk holds them with their odd neighbours,
// and the odd column at its end needs the next chunk's first even column.
template <typename Even>
void evenWidthRow(std::uint8_t* row, const std::uint8_t* source, std::uint32_t width, const std::uint8_t*& s) {
    const std::size_t n = width / 2;
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    for (; k + 8 < n; k += 8) {
        const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * k));
        const __m128i sym = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k)),
                                              _mm_setzero_si128());
        const __m128i even = Even::levels(_mm_and_si128(src, lowBytes), sym);
        const int following = int(Even::level(source[2 * k + 16], s[k + 8]));
        const __m128i next = _mm_insert_epi16(_mm_srli_si128(even, 2), following, 7);
        const __m128i odd = _mm_srli_epi16(_mm_add_epi16(even, next), 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 2 * k), _mm_or_si128(even, _mm_slli_epi16(odd, 8)));
    }
#endif
    unsigned prev = Even::level(source[2 * k], s[k]);
    row[2 * k] = level(prev);
    for (std::size_t j = k + 1; j < n; ++j) {
        const unsigned cur = Even::level(source[2 * j], s[j]);
        row[2 * j] = level(cur);
        row[2 * j - 1] = level((prev + cur) >> 1);
        prev = cur;
    }
    row[width - 1] = row[width - 2];
    s += n;
}

void intraRow(std::uint8_t* row, const std::uint8_t* above, std::uint32_t width,
              const std::uint8_t*& s) {
    if (width % 2 == 0) {
        evenWidthRow<IntraEven>(row, above, width, s);
        return;
    }
    unsigned v = ((above[0] >> 1) + *s++) & 31;
    row[0] = level(2 * v);
    for (std::uint32_t x = 2; x + 1 < width; x += 2) {
        const unsigned next = ((above[x] >> 1) + *s++) & 31;
        row[x] = level(2 * next);
        row[x - 1] = level(v + next);
        v = next;
    }
    row[width - 1] = level(2 * v);
}

void deltaRow(std::uint8_t* row, std::uint32_t width, const std::uint8_t*& s) {
    if (width % 2 == 0) {
        evenWidthRow<DeltaEven>(row, row, width, s);
        return;
    }
    unsigned prev = (row[0] + 2u * *s++) & 63;
    row[0] = level(prev);
    for (std::uint32_t x = 2; x + 1 < width; x += 2) {
        const unsigned cur = (row[x] + 2u * *s++) & 63;
        row[x] = level(cur);
        row[x - 1] = level((prev + cur) >> 1);
        prev = cur;
    }
    row[width - 1] = row[width - 2];
}

// The four refinement bytes of a group spread to the odd bytes of a 64-bit
// lane, each already reduced modulo 64.
inline std::uint64_t spreadToOddBytes(std::uint32_t y) {
    const std::uint64_t v = y;
    const std::uint64_t spread = ((v & 0xFF) << 8) | ((v & 0xFF00) << 16) | ((v & 0xFF0000) << 24) |
                                 ((v & 0xFF000000) << 32);
    return spread & 0x3F003F003F003F00ull;
}

inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline std::uint32_t groupNumber(const std::uint8_t* a, const std::uint8_t* b, std::size_t at) {
    return b ? load32(a + at) + load32(b + at) : load32(a + at);
}

}  // namespace

void decodeIntraLuma(std::uint8_t* plane, std::uint32_t width, std::uint32_t height,
                     const std::uint8_t* symbols) {
    if (width < 2 || height == 0) return;
    const std::uint8_t* s = symbols;
    intraFirstRow(plane, width, s);
    for (std::uint32_t y = 1; y < height; ++y) {
        std::uint8_t* row = plane + std::size_t(y) * width;
        intraRow(row, row - width, width, s);
    }
}

void decodeDeltaLuma(std::uint8_t* plane, std::uint32_t width, std::uint32_t height,
                     const std::uint8_t* symbols) {
    if (width < 2) return;
    const std::uint8_t* s = symbols;
    for (std::uint32_t y = 0; y < height; ++y) deltaRow(plane + std::size_t(y) * width, width, s);
}

void applyRefinements(std::uint8_t* plane, std::size_t planeSize, const std::uint8_t* a,
                      const std::uint8_t* b, std::size_t n) {
    const std::size_t targets = std::min(n & ~std::size_t(1), planeSize / 2);
    const std::size_t wholeGroups = targets / 4;
    constexpr std::uint64_t kOdd = 0x3F003F003F003F00ull;
    for (std::size_t g = 0; g < wholeGroups; ++g) {
        const std::uint32_t number = groupNumber(a, b, 4 * g);
        if (number == 0) continue;
        std::uint8_t* p = plane + 8 * g;
        std::uint64_t lane;
        std::memcpy(&lane, p, 8);
        const std::uint64_t sum = ((lane & kOdd) + spreadToOddBytes(number * 2)) & kOdd;
        lane = (lane & 0x00FF00FF00FF00FFull) | sum;
        std::memcpy(p, &lane, 8);
    }
    // A last, shorter group: its low k result bytes depend on the low k bytes
    // of each stream alone, so only those are read.
    const std::size_t at = 4 * wholeGroups;
    const std::size_t rest = targets - at;
    if (rest == 0) return;
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < rest; ++i) {
        number += std::uint32_t(a[at + i]) << (8 * i);
        if (b) number += std::uint32_t(b[at + i]) << (8 * i);
    }
    number *= 2;
    for (std::size_t i = 0; i < rest; ++i) {
        std::uint8_t& t = plane[2 * (at + i) + 1];
        t = level((t + (number >> (8 * i))) & 63);
    }
}

}  // namespace kelvra::qeldrv32::core
