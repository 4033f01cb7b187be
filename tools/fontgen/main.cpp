// fontgen: makes the subtitle fonts' glyph artwork from an outline font and
// writes sunvel/subtitles/font_resources.cpp. Run by hand when the artwork is
// to change; a test checks that the committed file is what it produces.
#include <cstdio>
#include <filesystem>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "common/base/file_io.h"
#include "tools/fontgen/resource_source.h"

namespace {

using kelvra::fontgen::FontPlan;
using kelvra::fontgen::GlyphSet;

bool makeGlyphs(FT_Face face, const FontPlan& plan, GlyphSet& glyphs) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(plan.pixelSize)) != 0) {
        std::fprintf(stderr, "fontgen: cannot set the pixel size %d\n", plan.pixelSize);
        return false;
    }
    for (int code = 0; code < 256; ++code) {
        std::string error = kelvra::fontgen::rasteriseGlyph(face, plan, static_cast<std::uint8_t>(code), glyphs[code]);
        if (!error.empty()) {
            std::fprintf(stderr, "fontgen: code %d: %s\n", code, error.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fontgen FONT.ttf OUT.cpp\n");
        return 2;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) {
        std::fprintf(stderr, "fontgen: cannot open the font %s\n", argv[1]);
        return 1;
    }
    static GlyphSet small;
    static GlyphSet large;
    bool made = makeGlyphs(face, kelvra::fontgen::kSmallPlan, small) &&
                makeGlyphs(face, kelvra::fontgen::kLargePlan, large);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!made) return 1;
    std::string source = kelvra::fontgen::writeSource(
        std::filesystem::path(argv[1]).filename().string(),
        {{"kSmallFont", "smallFontResource", "Resource 1: the small font, 12 pixels high.",
          &kelvra::fontgen::kSmallPlan, &small},
         {"kLargeFont", "largeFontResource", "Resource 2: the large font, 17 pixels high.",
          &kelvra::fontgen::kLargePlan, &large}});
    auto written = kelvra::writeFileAtomically(
        argv[2], {reinterpret_cast<const std::uint8_t*>(source.data()), source.size()});
    if (!written) {
        std::fprintf(stderr, "fontgen: %s\n", written.error().message.c_str());
        return 1;
    }
    return 0;
}
