// Lays the glyphs out in the subtitle font resource format and writes them as
// a C++ source file that embeds both resources, one glyph row a line with a
// picture of the row beside it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/fontgen/font_coverage.h"
#include "tools/fontgen/glyph_raster.h"

namespace kelvra::tools::fontgen {

using GlyphSet = std::array<Glyph, 256>;

// The resource bytes: mark "1.", slot count, height, 0, slot offsets, then
// one record per drawn glyph; every slot without pixels shares one record of
// width 0.
std::vector<std::uint8_t> buildResource(const FontPlan& plan, const GlyphSet& glyphs);

struct NamedFont {
    const char* arrayName;
    const char* functionName;
    const char* description;
    const FontPlan* plan;
    const GlyphSet* glyphs;
};

std::string writeSource(const std::string& fontFileName, const std::vector<NamedFont>& fonts);

}  // namespace kelvra::tools::fontgen
