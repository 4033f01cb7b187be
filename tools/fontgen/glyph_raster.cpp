// Rasterising one character of an outline font into a subtitle glyph: the code behind
// glyph_raster.h.
#include "tools/fontgen/glyph_raster.h"

#include <algorithm>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "common/text/code_page_437.h"

namespace kelvra::tools::fontgen {

namespace {

// The ink is stored row by row, width times rows, with one flag per pixel.
struct Raster {
    int width = 0;
    int rows = 0;
    int top = 0;  // rows above the baseline
    std::vector<bool> ink;
};

std::string render(FT_Face face, char32_t character, double squeeze, Raster& out) {
    // The 16.16 fixed-point matrix scales x by squeeze, rounded, and leaves y unchanged. Each call
    // sets it again before loading the character.
    FT_Matrix matrix{static_cast<FT_Fixed>(squeeze * 65536.0 + 0.5), 0, 0, 0x10000};
    FT_Set_Transform(face, &matrix, nullptr);
    if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
        return "cannot render U+" + std::to_string(static_cast<unsigned>(character));
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.rows = static_cast<int>(bitmap.rows);
    out.top = face->glyph->bitmap_top;
    out.ink.assign(static_cast<std::size_t>(out.width * out.rows), false);
    for (int r = 0; r < out.rows; ++r)
        for (int c = 0; c < out.width; ++c) {
            // Monochrome bitmaps pack eight pixels per byte, most significant bit first. Pitch is
            // the byte length of one row.
            const unsigned char* row = bitmap.buffer + r * bitmap.pitch;
            out.ink[static_cast<std::size_t>(r * out.width + c)] = ((row[c >> 3] >> (7 - (c & 7))) & 1) != 0;
        }
    return {};
}

int clampWidth(const FontPlan& plan, int width) { return std::clamp(width, 2, plan.maxWidth); }

}  // namespace

std::string rasteriseGlyph(FT_Face face, const FontPlan& plan, std::uint8_t code, Glyph& glyph) {
    glyph = Glyph{};
    auto fixed = fixedWidth(plan, code);
    // Codes without ink get a blank cell. Its width comes from fixedWidth: the space width for 32,
    // code255Width for 255, and 0 for any other code.
    if (!hasGlyph(code)) {
        glyph.width = fixed.value_or(0);
        glyph.pixels.assign(static_cast<std::size_t>(glyph.width * plan.height), 0);
        return {};
    }
    char32_t character = text::cp437ToUnicode(code);
    Raster raster;
    if (auto error = render(face, character, 1.0, raster); !error.empty()) return error;
    // Without a fixed width, the width is the ink width plus one spacing column, clamped to 2
    // through maxWidth. On the small plan, ink 8 wide gives 9, clamped to 7, leaving room 6.
    glyph.width = fixed ? *fixed : clampWidth(plan, raster.width + 1);
    const int room = glyph.width - 1;
    // Narrow the outline until its ink fits; hinting can round a squeezed
    // outline up again, so a few tries, then cut what still sticks out.
    for (double squeeze = 1.0; raster.width > room && squeeze > 0.4;) {
        squeeze *= static_cast<double>(room) / raster.width;
        if (auto error = render(face, character, squeeze, raster); !error.empty()) return error;
        if (raster.width > room) squeeze *= 0.95;
    }
    // The ink is centred within the room. Room 6 with ink 3 wide gives a shift of 1.
    const int shift = std::max(0, (room - raster.width) / 2);
    glyph.pixels.assign(static_cast<std::size_t>(glyph.width * plan.height), 0);
    for (int r = 0; r < raster.rows; ++r) {
        // The top ink row goes top rows above the baseline row. With baseline 9 and top 7 it lands
        // on row 2. Rows outside the cell, and columns beyond the room, are cut.
        int row = plan.baseline - raster.top + r;
        if (row < 0 || row >= plan.height) continue;
        for (int c = 0; c < raster.width && shift + c < room; ++c)
            if (raster.ink[static_cast<std::size_t>(r * raster.width + c)])
                glyph.pixels[static_cast<std::size_t>(row * glyph.width + shift + c)] = 255;
    }
    return {};
}

}  // namespace kelvra::tools::fontgen
