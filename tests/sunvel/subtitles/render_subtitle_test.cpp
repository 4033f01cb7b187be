// The subtitle band: font choice, centring, wrapping, clearing, widening and
// golden checksums of whole bands.
#include <gtest/gtest.h>

#include <cstring>

#include "sunvel/subtitles/glyph_drawing.h"
#include "sunvel/subtitles/render_subtitle.h"

namespace kelvra::sunvel::subtitles {
namespace {

// Builds one record in the form the renderer reads: a length byte counting the text and its
// trailing zeros, then the text, then 1 + extraZeros zero bytes. "Hi" gives {3, 'H', 'i', 0}, and
// with extraZeros 3 it gives {6, 'H', 'i', 0, 0, 0, 0}.
std::vector<std::uint8_t> recordOf(const std::string& text, int extraZeros = 0) {
    std::string bytes(1, static_cast<char>(text.size() + 1 + static_cast<std::size_t>(extraZeros)));
    bytes += text;
    bytes.append(static_cast<std::size_t>(1 + extraZeros), '\0');
    return {bytes.begin(), bytes.end()};
}

// 64-bit FNV-1a: each byte is xored into the hash, which is then multiplied by the prime, so a
// whole band reduces to one number a golden case can record.
std::uint64_t fnv1a(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

class RenderSubtitle : public ::testing::Test {
protected:
    // The ASSERT in SetUp stops the test before any body dereferences m_fonts. The fonts are moved
    // into the optional because they exist only once loading succeeds.
    void SetUp() override {
        auto fonts = loadFonts();
        ASSERT_TRUE(fonts);
        m_fonts.emplace(std::move(*fonts));
    }
    std::vector<std::uint8_t> render(const std::string& text, int width, bool high = false, bool trueColour = false,
                                     int extraZeros = 0) {
        // The band is filled with 0xAB rather than zero, so bytes the renderer never writes stay
        // recognisable; WideningInPlace relies on this to see where writing stops.
        std::vector<std::uint8_t> band(static_cast<std::size_t>(kBandBytesPerColumn * width), 0xAB);
        auto record = recordOf(text, extraZeros);
        // EXPECT rather than ASSERT, because ASSERT only works in functions returning void. A
        // refused render still returns the 0xAB band, which then fails the caller's comparison.
        EXPECT_TRUE(renderSubtitle(record.data(), band, width, high, trueColour, *m_fonts));
        return band;
    }
    // An 8-bit band drawn directly: the given lines at the given places.
    std::vector<std::uint8_t> drawn(int width, const BitmapFont& font,
                                    std::vector<std::tuple<std::string, int, int>> lines) const {
        // The expected band is drawn with the glyph code alone, into zeros, so each test compares
        // the renderer's layout against explicit positions.
        std::vector<std::uint8_t> band(static_cast<std::size_t>(width * kBandRows), 0);
        // The descriptor takes the last column and row index, not the counts.
        BitmapDescriptor bitmap{band.data(), width - 1, kBandRows - 1};
        View view = makeView(bitmap);
        for (auto& [text, x, y] : lines)
            drawString(view, x, y, font, reinterpret_cast<const std::uint8_t*>(text.c_str()), nullptr);
        return band;
    }
    // The first width * kBandRows bytes hold the 8-bit pixels; this is meaningful only for renders
    // that were not widened.
    static std::vector<std::uint8_t> eightBit(const std::vector<std::uint8_t>& band, int width) {
        return {band.begin(), band.begin() + width * kBandRows};
    }
    // Sums glyph widths with no gap between characters, which is the same sum the centring
    // expectations below divide.
    int lineWidth(const BitmapFont& font, const std::string& text) const {
        int sum = 0;
        for (char c : text) sum += font.glyphWidth(static_cast<std::uint8_t>(c));
        return sum;
    }

    std::optional<SubtitleFonts> m_fonts;
};

// (320 - 9) / 2 = 155 after integer division, so "Hi" starts at column 155 on row 0.
TEST_F(RenderSubtitle, HiIsCentredInTheSmallFont) {
    EXPECT_EQ(lineWidth(m_fonts->small, "Hi"), 9);
    EXPECT_EQ(eightBit(render("Hi", 320), 320), drawn(320, m_fonts->small, {{"Hi", 155, 0}}));
}

// At 320 columns the small font is still used; at 321 the large one takes over.
TEST_F(RenderSubtitle, FontChangesAbove320Columns) {
    const BitmapFont& large = m_fonts->large;
    int x = (321 - lineWidth(large, "Hi")) / 2;
    EXPECT_EQ(eightBit(render("Hi", 321), 321), drawn(321, large, {{"Hi", x, 0}}));
    // Checks that the large font really changes the output, so the first comparison cannot pass
    // merely because both fonts draw "Hi" alike.
    EXPECT_NE(eightBit(render("Hi", 321), 321), drawn(321, m_fonts->small, {{"Hi", (321 - 9) / 2, 0}}));
}

TEST_F(RenderSubtitle, SecondWordMovesToTheSecondLine) {
    const BitmapFont& small = m_fonts->small;
    const int width = lineWidth(small, "Hello") + 6;  // room for one word only
    // Each line is centred on its own width. With 6 spare columns "Hello" starts at 6 / 2 = 3, and
    // "world" goes to row 16, the small font's next line.
    int first = (width - lineWidth(small, "Hello")) / 2;
    int second = (width - lineWidth(small, "world")) / 2;
    EXPECT_EQ(eightBit(render("Hello world", width), width),
              drawn(width, small, {{"Hello", first, 0}, {"world", second, 16}}));
}

TEST_F(RenderSubtitle, WordWiderThanTheMovieLosesTheOverflowingCharacter) {
    // All 14 columns are used, so (14 - 14) / 2 = 0 and both lines start at column 0.
    const BitmapFont& small = m_fonts->small;
    // 14 columns take two H (7 each); the third H is lost, the fourth and
    // fifth go to the second line, the rest is dropped.
    EXPECT_EQ(eightBit(render("HHHHHHHHH", 14), 14), drawn(14, small, {{"HH", 0, 0}, {"HH", 0, 16}}));
}

TEST_F(RenderSubtitle, LargeSecondLineEndsAtTheBandsLastRow) {
    const BitmapFont& large = m_fonts->large;
    const int width = 400;
    // "Alpha" and the run of 55 g cannot share a line at 400 columns, so the g run becomes the
    // second line, placed at row 21 so that it ends on the band's last row.
    std::string text = "Alpha " + std::string(55, 'g');
    auto band = eightBit(render(text, width), width);
    int first = (width - lineWidth(large, "Alpha")) / 2;
    int second = (width - lineWidth(large, std::string(55, 'g'))) / 2;
    EXPECT_EQ(band, drawn(width, large, {{"Alpha", first, 0}, {std::string(55, 'g'), second, 21}}));
}

TEST_F(RenderSubtitle, BlankEmptyAndZeroPaddedTexts) {
    std::vector<std::uint8_t> clear(320 * kBandRows, 0);
    // A lone space and empty text both leave a cleared band: every byte of the 0xAB fill in the
    // 8-bit part becomes zero.
    EXPECT_EQ(eightBit(render(" ", 320), 320), clear);
    EXPECT_EQ(eightBit(render("", 320), 320), clear);
    std::vector<std::uint8_t> band(kBandBytesPerColumn * 320, 0xAB);
    // kBlankSubtitle must clear the band in the same way.
    ASSERT_TRUE(renderSubtitle(kBlankSubtitle, band, 320, false, false, *m_fonts));
    EXPECT_EQ(eightBit(band, 320), clear);
    // Zeros after the text, even when the length byte counts them, give the same band as the plain
    // record.
    EXPECT_EQ(render("Hi", 320, false, false, 3), render("Hi", 320));
}

TEST_F(RenderSubtitle, WideningInPlace) {
    const int width = 64;
    auto narrow = eightBit(render("Ag", width), width);
    // high alone gives two bytes per pixel; high with trueColour gives three.
    auto high = render("Ag", width, true, false);
    auto full = render("Ag", width, true, true);
    for (std::size_t i = 0; i < narrow.size(); ++i) {
        // Widening turns each set 8-bit pixel into 0xFF in all of its bytes and each clear one
        // into zeros, with pixel i landing at 2 * i or 3 * i.
        std::uint8_t want = narrow[i] ? 0xFF : 0x00;
        ASSERT_EQ(high[2 * i], want) << i;
        ASSERT_EQ(high[2 * i + 1], want) << i;
        for (int k = 0; k < 3; ++k) ASSERT_EQ(full[3 * i + k], want) << i;
    }
    // Nothing past the widened band is touched.
    EXPECT_EQ(high[2 * narrow.size()], 0xAB);
    // The band holds exactly three bytes per pixel, so kBandBytesPerColumn equals 3 * kBandRows
    // and a 24-bit render fills it to the end.
    EXPECT_EQ(full.size(), 3 * narrow.size());
}

TEST_F(RenderSubtitle, RefusesABandTooSmall) {
    // One byte short of what 100 columns need.
    std::vector<std::uint8_t> band(kBandBytesPerColumn * 100 - 1, 0xAB);
    auto record = recordOf("Hi");
    EXPECT_FALSE(renderSubtitle(record.data(), band, 100, false, false, *m_fonts));
    // A width of 0 is refused too.
    EXPECT_FALSE(renderSubtitle(record.data(), band, 0, false, false, *m_fonts));
    // The refusal comes before anything is written, so the fill byte is still there.
    EXPECT_EQ(band[0], 0xAB);
}

// One recorded band: the parameters passed to render, and the FNV-1a checksum of the bytes that
// depth uses. name becomes the test's suffix.
struct GoldenCase {
    const char* name;
    const char* text;
    int width;
    bool high;
    bool trueColour;
    std::uint64_t checksum;
};

class RenderGolden : public RenderSubtitle, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(RenderGolden, MatchesTheRecordedBand) {
    auto band = render(GetParam().text, GetParam().width, GetParam().high, GetParam().trueColour);
    // Only the bytes the chosen depth writes are hashed: width * kBandRows times 1, 2 or 3. The
    // 0xAB tail left after 8- and 16-bit renders therefore stays out of the checksum. trueColour
    // is tested first, and every 24-bit case here also sets high.
    std::size_t used = static_cast<std::size_t>(GetParam().width * kBandRows) *
                       (GetParam().trueColour ? 3 : GetParam().high ? 2 : 1);
    // On a mismatch the computed checksum is printed in hex, ready to record.
    EXPECT_EQ(fnv1a({band.data(), used}), GetParam().checksum) << std::hex << fnv1a({band.data(), used});
}

// Long enough to need wrapping at both widths it is rendered at.
constexpr const char* kLong = "The quick brown fox jumps over the lazy dog while the band wraps it twice over";
// Each byte of these words is above 0x7F, so glyphs outside ASCII are drawn.
constexpr const char* kAccents = "\x80\x81\x82 \x8E\x99\x9A \xA4\xA5 \xA8\xAD \xAE\xE1\xAF";

// Widths of 160 and 320 select the small font; 400, 480 and 640 select the large one, following
// the 320-column threshold tested above.
INSTANTIATE_TEST_SUITE_P(
    Bands, RenderGolden,
    ::testing::Values(GoldenCase{"SmallHi8", "Hi", 320, false, false, 0x73766693d21f68a3ull},
                      GoldenCase{"SmallHi16", "Hi", 320, true, false, 0xf646f9a430f833a5ull},
                      GoldenCase{"SmallHi24", "Hi", 320, true, true, 0x4b48f5a809a525bfull},
                      GoldenCase{"SmallLong8", kLong, 320, false, false, 0xea5354db20427bf8ull},
                      GoldenCase{"SmallLong16", kLong, 320, true, false, 0x6a0810efcbebc9dfull},
                      GoldenCase{"SmallLong24", kLong, 320, true, true, 0x2beff83958275326ull},
                      GoldenCase{"SmallAccents8", kAccents, 160, false, false, 0x5a5576d6afddb3c9ull},
                      GoldenCase{"LargeHi8", "Hi", 640, false, false, 0x64c0ee2c4b8c89f3ull},
                      GoldenCase{"LargeHi16", "Hi", 640, true, false, 0xf087b914f2adc2adull},
                      GoldenCase{"LargeHi24", "Hi", 640, true, true, 0x8fe9807befe77c3full},
                      GoldenCase{"LargeLong8", kLong, 400, false, false, 0x3294c65560a77bcbull},
                      GoldenCase{"LargeLong16", kLong, 400, true, false, 0x3aeb751b5641c049ull},
                      GoldenCase{"LargeLong24", kLong, 400, true, true, 0x62c0d60bbeb19617ull},
                      GoldenCase{"LargeAccents24", kAccents, 480, true, true, 0x9a74969ed661ae67ull}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace kelvra::sunvel::subtitles
