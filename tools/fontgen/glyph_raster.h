// Rasterising one character of an outline font into a subtitle glyph: black
// and white pixels, a fixed cell height, the ink squeezed to the glyph's
// width less one spacing column.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fontgen/font_coverage.h"

typedef struct FT_FaceRec_* FT_Face;

namespace kelvra::tools::fontgen {

struct Glyph {
    int width = 0;
    std::vector<std::uint8_t> pixels;  // width x height, 0 or 255, top row first
};

// The glyph for a code-page-437 code under the plan. Returns what went
// wrong, or an empty text.
std::string rasteriseGlyph(FT_Face face, const FontPlan& plan, std::uint8_t code, Glyph& glyph);

}  // namespace kelvra::tools::fontgen
