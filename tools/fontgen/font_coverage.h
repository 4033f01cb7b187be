// Which character codes the subtitle fonts draw, and the widths fixed for
// some of them; shared by the generator and the checks on its output.
#pragma once

#include <cstdint>
#include <optional>

namespace kelvra::tools::fontgen {

struct FontPlan {
    int height;          // glyph rows
    std::uint32_t slots; // slot table size
    int pixelSize;       // size the outline font is rasterised at
    int baseline;        // row under the baseline, counted from the top
    int maxWidth;        // widest glyph, spacing column included
    int spaceWidth;      // code 32
    int code255Width;    // code 255, a blank like space
};

inline constexpr FontPlan kSmallPlan{12, 300, 10, 9, 7, 4, 4};
inline constexpr FontPlan kLargePlan{17, 260, 14, 13, 11, 5, 6};

// True for the codes that have ink: ASCII letters, digits and most signs, and
// the code-page-437 accented letters and signs western European texts use.
bool hasGlyph(std::uint8_t code);

// A width the font must have for the code regardless of the outline.
std::optional<int> fixedWidth(const FontPlan& plan, std::uint8_t code);

}  // namespace kelvra::tools::fontgen
