// Which character codes the subtitle fonts draw, and the widths fixed for some of them: the code
// behind font_coverage.h.
#include "tools/fontgen/font_coverage.h"

namespace kelvra::tools::fontgen {

namespace {

struct Range {
    int first;
    int last;
};

constexpr Range kCovered[] = {
    {33, 42},   {44, 59},   {63, 63},   {65, 91},   {93, 93},   {96, 122},  {128, 133}, {135, 142},
    {144, 144}, {147, 151}, {153, 154}, {160, 165}, {168, 168}, {173, 175}, {225, 225},
};

struct Fixed {
    char code;
    int small;
    int large;
};

// Widths the player's layout was tuned with.
constexpr Fixed kFixed[] = {{'!', 2, 2}, {'A', 7, 10}, {'g', 5, 7}, {'H', 7, 10}, {'i', 2, 3}};

}  // namespace

bool hasGlyph(std::uint8_t code) {
    for (const Range& range : kCovered)
        if (code >= range.first && code <= range.last) return true;
    return false;
}

std::optional<int> fixedWidth(const FontPlan& plan, std::uint8_t code) {
    if (code == 32) return plan.spaceWidth;
    if (code == 255) return plan.code255Width;
    if (!hasGlyph(code)) return 0;
    for (const Fixed& fixed : kFixed)
        if (static_cast<std::uint8_t>(fixed.code) == code) return plan.height == kSmallPlan.height ? fixed.small : fixed.large;
    return std::nullopt;
}

}  // namespace kelvra::tools::fontgen
