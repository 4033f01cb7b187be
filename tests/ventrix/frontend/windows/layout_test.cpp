// The placement arithmetic with the numbers the windows are known by.
#include <gtest/gtest.h>

#include "ventrix/frontend/windows/layout.h"
#include "ventrix/frontend/windows/records.h"

namespace kelvra::ventrix::frontend::windows {
namespace {

// expected holds one entry per button, in order, with std::nullopt for a button the layout leaves
// unplaced.
struct ButtonLayoutCase {
    const char* name;
    std::int32_t layout;
    std::vector<ButtonBox> buttons;
    std::vector<std::optional<Point>> expected;
};

const Size kClient{640, 480};
// The fields are the size, the visibility, then the corner that a manual layout keeps.
const ButtonBox kShown{{100, 40}, true, {7, 8}};
const ButtonBox kHidden{{100, 40}, false, {7, 8}};

class ButtonLayoutTest : public ::testing::TestWithParam<ButtonLayoutCase> {};

// Hidden buttons take no share of the spacing. Bottom puts y at 480 - 50 - 40 = 390 and Right puts
// x at 640 - 50 - 100 = 490. Layout 4 centres the column at 320 - 50 = 270. A single Right button
// gets step 481 / 2 = 240, so its top is 240 - 20 = 220.
TEST_P(ButtonLayoutTest, PlacesVisibleButtons) {
    EXPECT_EQ(layoutButtons(GetParam().layout, kClient, GetParam().buttons), GetParam().expected);
}

// TOP: step 641 / 4 = 160, centres at 160, 320, 480: left = k*160 + (-101)/2.
// LEFT/RIGHT: step 481 / 4 = 120, top = k*120 + (-41)/2 = k*120 - 20.
const ButtonLayoutCase kButtonCases[] = {
    {"TopSkipsHidden", kLayoutTop, {kShown, kShown, kHidden, kShown},
     {Point{110, 50}, Point{270, 50}, std::nullopt, Point{430, 50}}},
    {"Left", kLayoutLeft, {kShown, kShown, kShown}, {Point{50, 100}, Point{50, 220}, Point{50, 340}}},
    {"Bottom", kLayoutBottom, {kShown, kShown, kShown}, {Point{110, 390}, Point{270, 390}, Point{430, 390}}},
    {"Right", kLayoutRight, {kShown, kHidden, kShown, kShown},
     {Point{490, 100}, std::nullopt, Point{490, 220}, Point{490, 340}}},
    {"ManualKeepsCorners", kLayoutManual, {kShown, kHidden}, {Point{7, 8}, std::nullopt}},
    {"CenterStacksInTheMiddle", 4, {kShown, kShown, kShown}, {Point{270, 100}, Point{270, 220}, Point{270, 340}}},
    {"OneButtonRight", kLayoutRight, {kShown}, {Point{490, 220}}},
};
INSTANTIATE_TEST_SUITE_P(Layouts, ButtonLayoutTest, ::testing::ValuesIn(kButtonCases),
                         [](const ::testing::TestParamInfo<ButtonLayoutCase>& p) { return std::string(p.param.name); });

// Top puts the logo bottom-left and Left puts it top-right, each 51 pixels from the far edge. For
// example, 480 - 51 - 60 = 369.
TEST(LogoPosition, CornerDependsOnLayout) {
    const Size logo{100, 60};
    EXPECT_EQ(logoPosition(kLayoutTop, kClient, logo), (Point{50, 480 - 51 - 60}));
    EXPECT_EQ(logoPosition(kLayoutLeft, kClient, logo), (Point{640 - 51 - 100, 50}));
    // Every other value, including an unknown 99, leaves the logo at the top-left margin.
    for (std::int32_t layout : {kLayoutBottom, kLayoutRight, kLayoutManual, 4, 99})
        EXPECT_EQ(logoPosition(layout, kClient, logo), (Point{50, 50})) << layout;
}

TEST(WindowCentring, TruncatesTowardZero) {
    // 640/2 + (-401 - 1)/2 = 320 - 201; 480/2 + (-300 - 1)/2 = 240 - 150.
    EXPECT_EQ(centredWindowOrigin({640, 480}, {401, 300}), (Point{119, 90}));
    // With equal sizes, 320 + (-641)/2 = 320 - 320 = 0.
    EXPECT_EQ(centredWindowOrigin({640, 480}, {640, 480}), (Point{0, 0}));
    // Edges are added on both sides: 636 + 2 * 2 = 640.
    EXPECT_EQ(controlSize({636, 476}, {2, 2}), (Size{640, 480}));
}

TEST(MoviePlacement, WindowedDoubledOwnSizeIsCentredOnScreen) {
    // With zero for both leading arguments and doubling on, the movie's own 160 x 120 becomes 320
    // x 240.
    const Size shown = movieSize(0, 0, {160, 120}, true);
    EXPECT_EQ(shown, (Size{320, 240}));
    const MediaPlacement placed = placeMovie(false, shown, {640, 480});
    // Windowed, the window is the movie size centred on the 640 x 480 screen, at (640 - 320) / 2 =
    // 160. The picture rectangle inside it is one pixel larger each way.
    EXPECT_EQ(placed.window, (Rect{{160, 120}, {320, 240}}));
    EXPECT_EQ(placed.picture, (Rect{{0, 0}, {321, 241}}));
}

TEST(MoviePlacement, FullScreenCentresPicture) {
    // With doubling off, the movie keeps its own 161 x 121.
    EXPECT_EQ(movieSize(300, 0, {161, 121}, false), (Size{161, 121}));
    const MediaPlacement placed = placeMovie(true, {161, 121}, {640, 480});
    EXPECT_EQ(placed.window, (Rect{{0, 0}, {640, 480}}));
    // Full screen, the window covers the screen and the picture is centred at 320 - 161/2 = 320 -
    // 80.
    EXPECT_EQ(placed.picture, (Rect{{320 - 80, 240 - 60}, {161, 121}}));
}

TEST(SlidePlacement, TopDownHeightCountsAsMagnitude) {
    // The height of -50 is taken as 50, then doubled along with the width. The window is centred
    // at (640 - 200) / 2 = 220 and (480 - 100) / 2 = 190.
    EXPECT_EQ(slideSize(100, -50, true), (Size{200, 100}));
    const MediaPlacement placed = placeSlide(false, {200, 100}, {640, 480});
    EXPECT_EQ(placed.window, (Rect{{220, 190}, {200, 100}}));
    EXPECT_EQ(placed.picture, (Rect{{0, 0}, {200, 100}}));
}

TEST(TextFont, PointAndDeltaSizes) {
    // mulDiv rounds to nearest with halves away from zero, and answers -1 for a zero divisor.
    EXPECT_EQ(mulDiv(10, 96, 72), 13);   // 13.33
    EXPECT_EQ(mulDiv(-3, 96, 72), -4);   // -4 exactly
    EXPECT_EQ(mulDiv(1, 3, 2), 2);       // halves away from zero
    EXPECT_EQ(mulDiv(1, 2, 0), -1);
    // A zero point size keeps the given height. 12 points at 96 dpi is mulDiv(12, 96, 72) = 16,
    // returned here as -16. A delta of 3 adds mulDiv(3, 96, 72) = 4 pixels to the magnitude, so 16
    // becomes 20, and with -3 it becomes 12.
    EXPECT_EQ(textFontHeight(-11, 0, 0, 96), -11);
    EXPECT_EQ(textFontHeight(-11, 12, 0, 96), -16);
    EXPECT_EQ(textFontHeight(-11, 12, 3, 96), -20);
    EXPECT_EQ(textFontHeight(16, 0, 3, 96), 20);
    EXPECT_EQ(textFontHeight(16, 0, -3, 96), 12);
}

}  // namespace
}  // namespace kelvra::ventrix::frontend::windows
