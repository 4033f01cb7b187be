// Chroma table conversion and the two chroma modes (see chroma_decoder.h).
#include "qeldrv32/core/chroma_decoder.h"

#include <algorithm>
#include <cstring>

#include "common/base/byte_reader.h"

namespace kelvra::qeldrv32::core {

namespace {

inline std::uint8_t lowered(std::uint8_t level) {
    if (level >= 128) return level;
    // Example: blue 130 stays 130 and red 10 becomes 8, so the word is (8 << 8) | (128 << 3) =
    // 0x0C00.
    return level < 2 ? 0 : static_cast<std::uint8_t>(level - 2);
}

inline std::uint16_t entry(const std::uint8_t* tableBase, unsigned index) {
    return kelvra::loadUint16LE(tableBase + 2 * index);
}

}  // namespace

std::uint16_t version4ChromaWord(std::uint8_t blue, std::uint8_t red) {
    // The bottom six bits are always zero.
    return static_cast<std::uint16_t>(((lowered(red) & 0xF8u) << 8) | ((lowered(blue) & 0xF8u) << 3));
}

void convertVersion4Table(std::uint8_t* entries, std::uint32_t count) {
    // At most 255 pairs are converted. Each pair is read before its word is written over it.
    for (std::uint32_t k = 0; k < (count & 0xFF); ++k) {
        std::uint8_t* pair = entries + 2 * k;
        kelvra::storeUint16LE(pair, version4ChromaWord(pair[0], pair[1]));
    }
}

void applyFullChroma(const ChromaPlane& plane, const std::uint8_t* tableBase,
                     const std::uint8_t* indices, std::size_t n) {
    // Writing stops at the plane's word count whatever n is. An index of 0 reads the word at
    // tableBase itself.
    const std::size_t count = std::min(n, plane.wordCount());
    for (std::size_t i = 0; i < count; ++i)
        kelvra::storeUint16LE(plane.words + 2 * i, entry(tableBase, indices[i]));
}

void applyBlockChroma(const ChromaPlane& plane, const std::uint8_t* tableBase,
                      const std::uint8_t* indices) {
    const std::uint32_t gridRows = plane.height / 4;
    const std::uint32_t gridCols = plane.width / 4;
    // Each grid cell is 2 chroma words wide (4 bytes) and 2 chroma rows tall; cell row r starts at
    // chroma row 2r.
    const std::size_t rowBytes = std::size_t(plane.width / 2) * 2;
    for (std::uint32_t r = 0; r < gridRows; ++r) {
        std::uint8_t* top = plane.words + (2 * std::size_t(r)) * rowBytes;
        std::uint8_t* bottom = top + rowBytes;
        for (std::uint32_t c = 0; c < gridCols; ++c) {
            const unsigned k = *indices++;
            // The index is used up even when it is 0, so later cells stay lined up with their
            // indices.
            if (k == 0) continue;
            const std::uint16_t w = entry(tableBase, k);
            // Two copies of the word, which fill the cell's two words on one row.
            const std::uint32_t pair = w | (std::uint32_t(w) << 16);
            std::memcpy(top + 4 * std::size_t(c), &pair, 4);
            std::memcpy(bottom + 4 * std::size_t(c), &pair, 4);
        }
    }
    if (gridRows == 0) return;
    // Rows below the grid (heights not a multiple of 4) repeat its last row.
    const std::size_t lastCovered = 2 * std::size_t(gridRows) - 1;
    // Example: width 10 and height 10 give 2 grid rows, covering chroma rows 0-3, and 5 chroma
    // rows, so row 4 is copied from row 3.
    const std::size_t chromaRows = (plane.height + 1) / 2;
    const std::uint8_t* source = plane.words + lastCovered * rowBytes;
    for (std::size_t row = lastCovered + 1; row < chromaRows; ++row)
        std::memcpy(plane.words + row * rowBytes, source, rowBytes);
}

}  // namespace kelvra::qeldrv32::core
