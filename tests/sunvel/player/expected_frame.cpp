// The reference expectation for --save-frame (see expected_frame.h).
#include "tests/sunvel/player/expected_frame.h"

#include <cmath>

#include "tests/qeldrv32/support/reference.h"

namespace kelvra::sunvel::player::test {

// Reads four bytes at `at` as a little-endian 32-bit value; the caller must provide four bytes
// there.
std::uint32_t le32(const std::uint8_t* at) {
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

// Decodes the target frame with the reference decoder, builds the colour table for the requested
// depth and draws the picture into a bottom-up buffer shaped like the player's.
ExpectedFrame expectedFrame(const qellib::test::TestMovieLayout& layout,
                            const std::vector<std::vector<std::uint8_t>>& frames, std::uint32_t frame,
                            const ExpectedSettings& s) {
    const std::uint32_t w = layout.width, h = layout.height;
    // The key frame at or before the target: frame 17 with an interval of 10 gives 10; the
    // interval must not be 0.
    const std::uint32_t key = frame - frame % layout.keyInterval;
    qeldrv32::test::RefPicture picture = qeldrv32::test::makeRefPicture(w, h, layout.version, false);
    for (std::uint32_t f = key; f <= frame; ++f) {
        // Each frame is decoded from a copy, so `frames` stays as written whatever the decoder
        // does to its input.
        auto copy = frames[f];
        // Quick when every frame is fast, or for a frame before the target that is at least
        // fullBelow while seekQuick is on: frame 17 with fullBelow 0 decodes 10 to 16 quick and 17
        // in full.
        qeldrv32::test::referenceDecode(picture, copy, (f < frame && s.seekQuick && f >= s.fullBelow) || s.fast);
    }
    std::uint8_t curve[256];
    // 256.0 * (i / 256.0) + 0.5 floors back to i, so each entry is i capped at 253: entry 254 is
    // 253.
    for (int i = 0; i < 256; ++i) curve[i] = std::uint8_t(std::min(253.0, std::floor(256.0 * (i / 256.0) + 0.5)));

    ExpectedFrame out;
    // One entry for each 16-bit value.
    std::vector<std::uint32_t> table(65536);
    const unsigned bpp = unsigned(s.depth / 8);
    if (s.depth == 8) {
        // Palette frame % palettes, or 0 when the movie has none.
        const std::uint32_t number = layout.palettes ? frame % layout.palettes : 0;
        const auto packed = qellib::test::makePackedLookup(number);
        const auto lookup = qeldrv32::test::referenceUnpack(packed.data());
        for (std::size_t i = 0; i < table.size(); ++i) table[i] = lookup[i];
        const auto palette = qellib::test::makePalette(number);
        out.colourTable.assign(1024, 0);
        for (int i = 0; i < 256; ++i) {
            for (int c = 0; c < 3; ++c) {
                std::uint8_t v = palette[3 * i + c];
                // For version 3 each component v becomes (v * 4) & 0xFF joined with v >> 6: 65
                // gives 4 | 1 = 5.
                if (layout.version == 3) v = std::uint8_t(((v * 4) & 0xFF) | (v >> 6));
                // Entry 255 is forced to 255 for version 3, or when the low bit of palette byte
                // 1023 is clear.
                if (i == 255 && (layout.version == 3 || !(palette[1023] & 1))) v = 255;
                // Component 0 goes to byte 2 and component 2 to byte 0 of each four-byte entry;
                // the fourth byte stays 0.
                out.colourTable[4 * i + 2 - c] = v;
            }
        }
    } else {
        qeldrv32::test::RefTableParams params;
        if (s.depth == 24) {
            params.red = 0xFF0000, params.green = 0xFF00, params.blue = 0xFF;
        } else if (s.is565) {
            params.red = 0xF800, params.green = 0x07E0, params.blue = 0x1F;
        } else {
            params.red = 0x7C00, params.green = 0x03E0, params.blue = 0x1F;
        }
        params.curve = curve;
        params.saturation = 255;
        for (unsigned i = 0; i < 65536; ++i) table[i] = qeldrv32::test::referenceEntry(params, i);
    }
    // h + 38 rows of w pixels: 48 by 24 at 16 bits gives 2 * 48 * 62 = 5,952 bytes.
    out.pixels.assign(std::size_t(bpp) * w * (h + 38), 0);
    qeldrv32::test::RefDraw draw;
    draw.bytesPerPixel = bpp;
    draw.bottomUp = true;
    draw.pitch = w;
    // With subtitles the picture starts after the band's 38 rows of bytes, which is why it sits 38
    // rows higher.
    qeldrv32::test::referenceDraw(picture, table, draw, out.pixels, s.subtitles ? std::size_t(38) * w * bpp : 0);
    return out;
}

}  // namespace kelvra::sunvel::player::test
