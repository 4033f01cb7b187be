// Wrapping a subtitle line at a width, with a width table of the test's own.
#include <gtest/gtest.h>

#include <cstring>

#include "sunvel/subtitles/wrap_line.h"

namespace kelvra::sunvel::subtitles {
namespace {

// Letters 3 pixels, space 2, 'W' 10; everything else 0.
WidthTable testWidths() {
    WidthTable widths{};
    for (int c = 'a'; c <= 'z'; ++c) widths[c] = 3;
    widths[' '] = 2;
    widths['W'] = 10;
    return widths;
}

struct WrapCase {
    const char* name;
    const char* text;
    int maxWidth;
    const char* line;  // the text up to the first zero after wrapping
    int count;
    int leftOffset;
};

class WrapLine : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapLine, CutsCountsAndCentres) {
    std::uint8_t text[64] = {};
    std::memcpy(text, GetParam().text, std::strlen(GetParam().text));
    int left = -1;
    int count = wrapLine(text, GetParam().maxWidth, left, testWidths());
    EXPECT_STREQ(reinterpret_cast<const char*>(text), GetParam().line);
    EXPECT_EQ(count, GetParam().count);
    EXPECT_EQ(left, GetParam().leftOffset);
    // Whatever follows the cut is untouched.
    EXPECT_EQ(std::strcmp(reinterpret_cast<const char*>(text) + count,
                          GetParam().text + std::min<std::size_t>(count, std::strlen(GetParam().text))),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapLine,
    ::testing::Values(
        WrapCase{"Fits", "abc", 20, "abc", 3, 5},                 // 9 wide: (20 - 9) / 2
        WrapCase{"ExactlyFits", "abc de", 17, "abc de", 6, 0},  // 3*5 + 2 = 17
        WrapCase{"Empty", "", 20, "", 0, 10},
        WrapCase{"BreaksAtLastSpace", "ab cd ef", 16, "ab cd", 6, 1},   // "ab cd" 14 wide
        WrapCase{"OverflowingSpaceBreaks", "abcde fg", 15, "abcde", 6, 0},
        WrapCase{"SpaceAtStart", " abcdefgh", 10, "", 1, 5},
        WrapCase{"WordTooWide", "abcdefgh", 10, "abc", 4, 0},  // 'd' is lost
        WrapCase{"FirstCharacterTooWide", "Wab", 5, "", 1, 0},
        WrapCase{"ZeroWidthCharactersTakeNoRoom", "a+b+c", 9, "a+b+c", 5, 0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace kelvra::sunvel::subtitles
