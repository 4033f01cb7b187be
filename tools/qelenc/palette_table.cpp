// Palette blocks and their lookup tables (see palette_table.h).
#include "tools/qelenc/palette_table.h"

#include <limits>
#include <string>

#include "common/lz/lz.h"
#include "tools/qelenc/colour_model.h"

namespace kelvra::tools::qelenc {

namespace {
// The stream version whose palettes store 6-bit components.
constexpr std::uint32_t kSixBitVersion = 3;
}

kelvra::Result<qellib::Palette> paletteFromRgb(std::span<const std::uint8_t> triples, std::uint32_t version) {
    if (triples.size() != 768)
        return kelvra::makeError("a palette file holds 768 bytes (256 RGB triples), not " + std::to_string(triples.size()));
    qellib::Palette palette{};
    for (std::size_t i = 0; i < 768; ++i)
        palette[i] = version == kSixBitVersion ? std::uint8_t(triples[i] >> 2) : triples[i];
    // Setting the flag keeps entry 255 as given instead of shown as white.
    palette[qellib::kPaletteFlagByte] = 1;
    return palette;
}

std::vector<std::uint8_t> packedLookupFor(const qellib::Palette& palette, std::uint32_t version) {
    const bool sixBit = version == kSixBitVersion;
    // With the flag clear, and always in version 3, entry 255 is left out of the search, so no
    // colour maps to it.
    const bool lastIsWhite = sixBit || !(palette[qellib::kPaletteFlagByte] & 1);
    const int entries = lastIsWhite ? 255 : 256;
    int shown[256][3];
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) shown[i][c] = sixBit ? (palette[3 * i + c] * 4) & 0xFF : palette[3 * i + c];
    std::vector<std::uint8_t> table(qellib::kLookupTableSize);
    for (std::uint32_t index = 0; index < table.size(); ++index) {
        const Rgb want = colourOfIndex(std::uint16_t(index));
        int best = 0, bestDistance = std::numeric_limits<int>::max();
        for (int i = 0; i < entries; ++i) {
            const int dr = shown[i][0] - want.r, dg = shown[i][1] - want.g, db = shown[i][2] - want.b;
            // Weights 3, 6 and 1 make a green error count most. Only a strictly smaller distance
            // replaces the best, so ties keep the lowest index.
            const int distance = 3 * dr * dr + 6 * dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        table[index] = std::uint8_t(best);
    }
    // The 65,536-entry table is LZ-packed before it goes into the movie.
    return kelvra::lz::pack(table);
}

}  // namespace kelvra::tools::qelenc
