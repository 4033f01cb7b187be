// fontgen: makes the subtitle fonts' glyph artwork from an outline font and
// writes sunvel/subtitles/generated/font_resources.cpp. Run by hand when the artwork is
// to change; a test checks that the committed file is what it produces.
#include <cstdio>
#include <filesystem>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "common/base/file_io.h"
#include "common/cli/tool_messages.h"
#include "tools/fontgen/resource_source.h"

namespace {

using kelvra::tools::fontgen::FontPlan;
using kelvra::tools::fontgen::GlyphSet;

// The plan's pixel size is set, then all 256 codes are rasterised into glyphs. The first error is
// reported with its code and ends the run with false.
bool makeGlyphs(FT_Face face, const FontPlan& plan, GlyphSet& glyphs) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(plan.pixelSize)) != 0) {
        kelvra::cli::fail("fontgen", "cannot set the pixel size " + std::to_string(plan.pixelSize));
        return false;
    }
    for (int code = 0; code < 256; ++code) {
        std::string error = kelvra::tools::fontgen::rasteriseGlyph(face, plan, static_cast<std::uint8_t>(code), glyphs[code]);
        if (!error.empty()) {
            kelvra::cli::fail("fontgen", "code " + std::to_string(code) + ": " + error);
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
        return kelvra::cli::fail("fontgen", std::string("cannot open the font ") + argv[1]);
    }
    static GlyphSet small;
    static GlyphSet large;
    // The && means the large set is not made if the small one fails. The face and library are
    // released before that result is checked.
    bool made = makeGlyphs(face, kelvra::tools::fontgen::kSmallPlan, small) &&
                makeGlyphs(face, kelvra::tools::fontgen::kLargePlan, large);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!made) return 1;
    // Only the font's file name, not its directory, goes into the generated text. The output is
    // therefore the same wherever the font lies, which the check against the committed file relies
    // on.
    std::string source = kelvra::tools::fontgen::writeSource(
        std::filesystem::path(argv[1]).filename().string(),
        {{"kSmallFont", "smallFontResource", "Resource 1: the small font, 12 pixels high.",
          &kelvra::tools::fontgen::kSmallPlan, &small},
         {"kLargeFont", "largeFontResource", "Resource 2: the large font, 17 pixels high.",
          &kelvra::tools::fontgen::kLargePlan, &large}});
    // The source is written atomically. The exit status is 2 for bad usage, 1 for any failure and
    // 0 for success.
    auto written = kelvra::writeFileAtomically(
        argv[2], {reinterpret_cast<const std::uint8_t*>(source.data()), source.size()});
    if (!written) return kelvra::cli::fail("fontgen", written.error().message);
    return 0;
}
