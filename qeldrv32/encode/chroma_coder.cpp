// Full and block chroma coding with a shared table builder. When a picture
// has more than 255 distinct chroma values, levels are coarsened one bit at
// a time until the table fits.
#include "qeldrv32/encode/chroma_coder.h"

#include <algorithm>
#include <map>

#include "qeldrv32/core/frame_format.h"

namespace kelvra::qeldrv32::encode {

namespace {

// Chroma word layout: the level at bits 11-15 is read as red and the level at bits 6-10 as blue.
// Bits 0-5 stay clear for the luma index.
constexpr std::uint16_t kChromaBits = 0xFFC0;

// With dropBits 0 the word is only masked. Otherwise each 5-bit level keeps its top bits and moves
// to the middle of its bucket.
std::uint16_t coarsen(std::uint16_t word, unsigned dropBits) {
    if (dropBits == 0) return word & kChromaBits;
    const unsigned half = 1u << (dropBits - 1);
    // At dropBits 2, level 13 becomes 12 + 2 = 14, and level 31 becomes 28 + 2 = 30; min keeps
    // every result at or below 31.
    auto level = [&](unsigned v) { return std::min(31u, ((v >> dropBits) << dropBits) + half); };
    return static_cast<std::uint16_t>((level((word >> 11) & 31) << 11) | (level((word >> 6) & 31) << 6));
}

// Maps each value to a table index 1..K, coarsening until K <= 255.
std::vector<std::uint8_t> indexValues(std::span<const std::uint16_t> values, std::vector<std::uint16_t>& table,
                                      std::vector<std::uint16_t>& coded) {
    // Each pass rebuilds the whole mapping at one more dropped bit. One dropped bit still allows
    // 16 levels per channel, so up to 256 words; two allow only 8 x 8 = 64. The loop therefore
    // ends by drop 2.
    for (unsigned drop = 0;; ++drop) {
        std::map<std::uint16_t, std::uint8_t> index;
        coded.resize(values.size());
        bool fits = true;
        for (std::size_t i = 0; i < values.size() && fits; ++i) {
            coded[i] = coarsen(values[i], drop);
            if (!index.count(coded[i])) {
                // A 256th distinct word abandons the pass at once.
                if (index.size() == kMaxChromaEntries) fits = false;
                else index.emplace(coded[i], static_cast<std::uint8_t>(index.size() + 1));
            }
        }
        if (!fits) continue;
        table.assign(index.size(), 0);
        // Indices follow first-seen order, and the table is rebuilt from the map by index. Empty
        // input gives an empty table and no indices.
        for (auto [word, k] : index) table[k - 1] = word;
        std::vector<std::uint8_t> out(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) out[i] = index[coded[i]];
        return out;
    }
}

// On ties the earliest word wins, because only a strictly higher count replaces it. For example,
// {A, B, B, A} gives A.
std::uint16_t mostCommon(const std::uint16_t (&words)[4]) {
    std::uint16_t best = words[0];
    int bestCount = 0;
    for (int i = 0; i < 4; ++i) {
        const int count = static_cast<int>(std::count(std::begin(words), std::end(words), words[i]));
        if (count > bestCount) {
            best = words[i];
            bestCount = count;
        }
    }
    return best;
}

}  // namespace

ChromaCoding codeFullChroma(std::span<const std::uint16_t> target, std::vector<std::uint16_t>& plane) {
    ChromaCoding out;
    std::vector<std::uint16_t> coded;
    out.indices = indexValues(target, out.table, coded);
    plane = coded;
    return out;
}

ChromaCoding codeBlockChroma(std::span<const std::uint16_t> target, std::uint32_t width,
                             std::uint32_t height, std::vector<std::uint16_t>& plane) {
    const std::uint32_t rowWords = width / 2;
    const std::uint32_t gridRows = height / 4;
    const std::uint32_t gridCols = width / 4;
    std::vector<std::uint16_t> wanted;
    wanted.reserve(std::size_t(gridRows) * gridCols);
    for (std::uint32_t r = 0; r < gridRows; ++r) {
        for (std::uint32_t c = 0; c < gridCols; ++c) {
            // Block (r, c) covers picture rows 4r to 4r + 3, so chroma rows 2r and 2r + 1 and
            // words 2c and 2c + 1.
            const std::size_t at = std::size_t(2 * r) * rowWords + 2 * c;
            const std::uint16_t words[4] = {target[at], target[at + 1], target[at + rowWords],
                                            target[at + rowWords + 1]};
            wanted.push_back(mostCommon(words));
        }
    }
    ChromaCoding out;
    out.blockMode = true;
    std::vector<std::uint16_t> coded;
    out.indices = indexValues(wanted, out.table, coded);
    for (std::uint32_t r = 0; r < gridRows; ++r) {
        for (std::uint32_t c = 0; c < gridCols; ++c) {
            const std::size_t i = std::size_t(r) * gridCols + c;
            const std::size_t at = std::size_t(2 * r) * rowWords + 2 * c;
            std::uint16_t* w[4] = {&plane[at], &plane[at + 1], &plane[at + rowWords], &plane[at + rowWords + 1]};
            // Index 0 marks a block whose four words already hold the coded value, so the decoder
            // keeps it.
            if (*w[0] == coded[i] && *w[1] == coded[i] && *w[2] == coded[i] && *w[3] == coded[i]) {
                out.indices[i] = 0;
            } else {
                for (auto* p : w) *p = coded[i];
            }
        }
    }
    // Chroma rows below the grid repeat its last row, as the decoder fills them.
    const std::uint32_t chromaRows = (height + 1) / 2;
    // This needs gridRows of at least 1 (height 4 or more). Example: height 6 gives gridRows 1 and
    // chromaRows 3, so chroma row 2 copies row 1.
    const std::uint16_t* last = plane.data() + std::size_t(2 * gridRows - 1) * rowWords;
    for (std::uint32_t row = 2 * gridRows; row < chromaRows; ++row)
        std::copy(last, last + rowWords, plane.begin() + std::ptrdiff_t(row) * rowWords);
    // Entries only referenced by kept blocks are harmless; the table stays as built.
    return out;
}

// Level 3 gives 24 + 5 = 29; level 20 gives 160 + 4 = 164.
std::uint8_t version4Level(unsigned level5) {
    const unsigned base = (level5 & 31) << 3;
    // Levels below 128 lose 2 in the decoder's conversion; the middle of the
    // bucket survives that on both sides.
    return static_cast<std::uint8_t>(base < 128 ? base + 5 : base + 4);
}

std::vector<std::uint8_t> storedChromaTable(std::span<const std::uint16_t> table, std::uint32_t version) {
    std::vector<std::uint8_t> out;
    out.reserve(table.size() * 2);
    for (std::uint16_t word : table) {
        // In any other version each word is stored as two bytes, low byte first.
        if (version == core::kConvertedChromaVersion) {
            out.push_back(version4Level((word >> 6) & 31));   // blue first
            out.push_back(version4Level((word >> 11) & 31));  // then red
        } else {
            out.push_back(static_cast<std::uint8_t>(word));
            out.push_back(static_cast<std::uint8_t>(word >> 8));
        }
    }
    return out;
}

}  // namespace kelvra::qeldrv32::encode
