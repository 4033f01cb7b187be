// Glyph and string drawing: clipping, colour maps and the failure codes.
#include <gtest/gtest.h>

#include "sunvel/subtitles/glyph_drawing.h"

namespace kelvra::sunvel::subtitles {
namespace {

// Each test draws into a zeroed 16 × 14 bitmap using a copy of the small font.
class GlyphDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        auto fonts = loadFonts();
        ASSERT_TRUE(fonts);
        m_font.emplace(fonts->small);
        m_pixels.assign(kWidth * kHeight, 0);
        // The descriptor takes the last column and row (15, 13), which matches the full clip {0,
        // 0, 15, 13}.
        m_bitmap = BitmapDescriptor{m_pixels.data(), kWidth - 1, kHeight - 1};
    }
    // What drawing the glyph at (x, y) inside the clip must leave in the bitmap.
    std::vector<std::uint8_t> expected(std::uint8_t code, int x, int y, ClipRect clip, std::uint8_t background) const {
        // Reference model: each glyph pixel lands at (x + c, y + r) only when it falls inside the
        // clip, with both edges inclusive. Every other position keeps `background`.
        std::vector<std::uint8_t> out(kWidth * kHeight, background);
        int width = m_font->glyphWidth(code);
        for (int r = 0; r < m_font->height(); ++r)
            for (int c = 0; c < width; ++c) {
                int tx = x + c;
                int ty = y + r;
                if (tx < clip.left || tx > clip.right || ty < clip.top || ty > clip.bottom) continue;
                // The bitmap is row-major, kWidth bytes per row.
                out[static_cast<std::size_t>(ty * kWidth + tx)] = m_font->glyphPixels(code)[r * width + c];
            }
        return out;
    }

    static constexpr int kWidth = 16;
    static constexpr int kHeight = 14;
    std::optional<BitmapFont> m_font;
    std::vector<std::uint8_t> m_pixels;
    BitmapDescriptor m_bitmap;
};

struct ClipCase {
    const char* name;
    int x;
    int y;
    ClipRect clip;
};

class GlyphClipping : public GlyphDrawing, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(GlyphClipping, CopiesOnlyInsideTheClipAndReturnsTheFullWidth) {
    View view = makeView(m_bitmap);
    setClip(view, GetParam().clip);
    // Even when the glyph is clipped or lies far outside the bitmap, drawGlyph returns the full
    // width of 'A', which is 7.
    int width = drawGlyph(view, GetParam().x, GetParam().y, *m_font, 'A', nullptr);
    EXPECT_EQ(width, 7);
    // The expected bitmap uses the clip as the view holds it after setClip, not the clip that was
    // requested.
    ClipRect cut = view.clip;
    EXPECT_EQ(m_pixels, expected('A', GetParam().x, GetParam().y, cut, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlyphClipping,
    ::testing::Values(ClipCase{"Inside", 3, 1, {0, 0, 15, 13}}, ClipCase{"RightEdge", 12, 0, {0, 0, 15, 13}},
                      ClipCase{"LeftEdge", -4, 0, {0, 0, 15, 13}}, ClipCase{"TopAndBottom", 0, -3, {0, 0, 15, 13}},
                      ClipCase{"Below", 0, 10, {0, 0, 15, 13}}, ClipCase{"SmallClip", 2, 2, {4, 5, 6, 8}},
                      ClipCase{"ClipBeyondBitmap", 10, 5, {-50, -50, 500, 500}},
                      ClipCase{"FarAway", 100000, 100000, {0, 0, 15, 13}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The view origin is added to the coordinates: 5 + (-2) = 3 and 1 + 0 = 1, so the glyph lands at
// (3, 1).
TEST_F(GlyphDrawing, ViewOriginShiftsTheGlyph) {
    View view = makeView(m_bitmap);
    view.originLeft = 5;
    view.originTop = 1;
    drawGlyph(view, -2, 0, *m_font, 'g', nullptr);
    EXPECT_EQ(m_pixels, expected('g', 3, 1, {0, 0, 15, 13}, 0));
}

// The target is filled with 9. The map sends ink (255) to 7 and empty pixels (0) to 255, which
// means "leave the target alone". Glyph pixels are only 0 or 255, so other map entries play no
// part.
TEST_F(GlyphDrawing, ColourMapTranslatesAndSkips255) {
    m_pixels.assign(m_pixels.size(), 9);
    ColourMap map{};
    map.fill(4);
    map[0] = 255;  // empty pixels leave the target alone
    map[255] = 7;
    View view = makeView(m_bitmap);
    drawGlyph(view, 1, 1, *m_font, 'A', &map);
    std::vector<std::uint8_t> want = expected('A', 1, 1, {0, 0, 15, 13}, 9);
    for (auto& pixel : want) pixel = pixel == 255 ? 7 : pixel == 0 ? 9 : pixel;
    EXPECT_EQ(m_pixels, want);
}

TEST_F(GlyphDrawing, WithoutMapEmptyPixelsOverwrite) {
    m_pixels.assign(m_pixels.size(), 9);
    View view = makeView(m_bitmap);
    drawGlyph(view, 0, 0, *m_font, 'A', nullptr);
    // Without a map, the empty glyph pixel at (0, 0) is copied over the 9.
    EXPECT_EQ(m_pixels[0], 0);
}

TEST_F(GlyphDrawing, FailureCodes) {
    View view = makeView(m_bitmap);
    setClip(view, {20, 0, 30, 5});  // entirely right of the bitmap
    EXPECT_EQ(drawGlyph(view, 0, 0, *m_font, 'A', nullptr), kEmptyClip);
    BitmapDescriptor none{nullptr, 15, 13};
    View noPixels = makeView(none);
    EXPECT_EQ(drawGlyph(noPixels, 0, 0, *m_font, 'A', nullptr), kNoPixels);
    // The empty-clip check comes before anything about the glyph, even for '+'. In the full view,
    // '+' returns 0, its width.
    EXPECT_EQ(drawGlyph(view, 0, 0, *m_font, '+', nullptr), kEmptyClip);
    View full = makeView(m_bitmap);
    EXPECT_EQ(drawGlyph(full, 0, 0, *m_font, '+', nullptr), 0);
}

TEST_F(GlyphDrawing, StringAdvancesByWidths) {
    View view = makeView(m_bitmap);
    const std::uint8_t text[] = {'H', 'i', 0};
    // The result is the sum of the widths, 7 + 2 = 9. 'i' is drawn at 2 + 7 = 9.
    EXPECT_EQ(drawString(view, 2, 0, *m_font, text, nullptr), 9);
    std::vector<std::uint8_t> want = expected('H', 2, 0, {0, 0, 15, 13}, 0);
    std::vector<std::uint8_t> second = expected('i', 9, 0, {0, 0, 15, 13}, 0);
    // The glyph pixels are only 0 or 255, so taking the maximum merges the two expected bitmaps
    // into one.
    for (std::size_t i = 0; i < want.size(); ++i) want[i] = std::max(want[i], second[i]);
    EXPECT_EQ(m_pixels, want);
    const std::uint8_t empty[] = {0};
    // A string whose first byte is the terminator draws nothing and returns 0.
    EXPECT_EQ(drawString(view, 0, 0, *m_font, empty, nullptr), 0);
}

}  // namespace
}  // namespace kelvra::sunvel::subtitles
