// The built-in subtitle fonts: format, coverage, widths, and that the
// committed artwork is what the generator makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "common/base/byte_reader.h"
#include "sunvel/subtitles/bitmap_font.h"
#include "tests/sunvel/subtitles/iff_test_support.h"

namespace kelvra::sunvel::subtitles {
namespace {

// Returns true when `code` lies in any of the inclusive ranges below. CoverageAndWidths requires
// each such code to have inked pixels, and only these codes count toward the narrowest and widest
// widths.
bool covered(int code) {
    static const std::pair<int, int> kRanges[] = {
        {33, 42},   {44, 59},   {63, 63},   {65, 91},   {93, 93},   {96, 122},  {128, 133}, {135, 142},
        {144, 144}, {147, 151}, {153, 154}, {160, 165}, {168, 168}, {173, 175}, {225, 225}};
    return std::any_of(std::begin(kRanges), std::end(kRanges),
                       [code](auto range) { return code >= range.first && code <= range.second; });
}

// The values one built-in font must show, checked against both its raw header and the parsed
// BitmapFont. `name` becomes the test-name suffix.
struct FontCase {
    const char* name;
    int id;
    // Slot count, stored little-endian at bytes 4..7 of the resource.
    std::uint32_t slots;
    // Glyph height, stored at bytes 8..11. Each glyph record holds width × height pixel bytes.
    int height;
    // Largest width among the covered codes.
    int widest;
    // Width of code 32, which must carry no ink. `code255` plays the same role for code 255.
    int space;
    int code255;
};

class BuiltInFont : public ::testing::TestWithParam<FontCase> {
protected:
    // The raw resource bytes for this parameter's id. font() parses them and takes the value, so
    // every test that calls it depends on parsing succeeding.
    std::span<const std::uint8_t> resource() const { return findFontResource(kFontResourceType, GetParam().id); }
    BitmapFont font() const { return BitmapFont::parse(resource()).value(); }
};

TEST_P(BuiltInFont, HeaderAndSlotTable) {
    auto bytes = resource();
    // The header is 16 bytes (mark, slot count, height, zero word), and the slot table starts
    // right after it.
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<std::uint8_t>{'1', '.', 0, 0}));
    EXPECT_EQ(loadUint32LE(bytes.data() + 4), GetParam().slots);
    EXPECT_EQ(loadUint32LE(bytes.data() + 8), static_cast<std::uint32_t>(GetParam().height));
    EXPECT_EQ(loadUint32LE(bytes.data() + 12), 0u);
    // Every slot, the unused ones included, points at a whole glyph record.
    for (std::uint32_t slot = 0; slot < GetParam().slots; ++slot) {
        // Each slot holds a little-endian offset to a glyph record: a 4-byte width, then width ×
        // height pixels. For example, a 7-wide glyph in the 12-high small font takes 4 + 84 = 88
        // bytes.
        std::uint32_t offset = loadUint32LE(bytes.data() + 16 + 4 * slot);
        // Asserted before the width is loaded, so that load never reads past the end.
        ASSERT_LE(offset + 4u, bytes.size()) << slot;
        std::uint32_t width = loadUint32LE(bytes.data() + offset);
        ASSERT_LE(offset + 4u + width * GetParam().height, bytes.size()) << slot;
        for (std::uint32_t i = 0; i < width * static_cast<std::uint32_t>(GetParam().height); ++i) {
            std::uint8_t pixel = bytes[offset + 4 + i];
            // Pixels are strictly 0 (empty) or 255 (ink); nothing in between.
            ASSERT_TRUE(pixel == 0 || pixel == 255) << "slot " << slot;
        }
    }
    BitmapFont parsed = font();
    EXPECT_EQ(parsed.height(), GetParam().height);
    EXPECT_EQ(parsed.slotCount(), GetParam().slots);
}

TEST_P(BuiltInFont, CoverageAndWidths) {
    BitmapFont parsed = font();
    // Starts at 255 so the first covered width always replaces it.
    int narrowest = 255;
    int widest = 0;
    for (int code = 0; code < 256; ++code) {
        int width = parsed.glyphWidth(static_cast<std::uint8_t>(code));
        const std::uint8_t* pixels = parsed.glyphPixels(static_cast<std::uint8_t>(code));
        std::size_t count = static_cast<std::size_t>(width * parsed.height());
        // The null check comes first, so a glyph without pixels counts as uninked and `count` is
        // never used with it.
        bool inked = pixels && std::any_of(pixels, pixels + count, [](std::uint8_t p) { return p == 255; });
        if (covered(code)) {
            EXPECT_TRUE(inked) << "code " << code;
            narrowest = std::min(narrowest, width);
            widest = std::max(widest, width);
        } else if (code == 32) {
            EXPECT_EQ(width, GetParam().space);
            EXPECT_FALSE(inked);
        } else if (code == 255) {
            EXPECT_EQ(width, GetParam().code255);
            EXPECT_FALSE(inked);
        } else {
            // Any code that is uncovered and is not 32 or 255 must have width zero.
            EXPECT_EQ(width, 0) << "code " << code;
        }
    }
    EXPECT_EQ(narrowest, 2);
    EXPECT_EQ(widest, GetParam().widest);
}

// The lambda turns each FontCase name into the test name, e.g. the Small and Large variants of
// each TEST_P.
INSTANTIATE_TEST_SUITE_P(Fonts, BuiltInFont,
                         ::testing::Values(FontCase{"Small", kSmallFontId, 300, 12, 7, 4, 4},
                                           FontCase{"Large", kLargeFontId, 260, 17, 11, 5, 6}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(BuiltInFonts, NamedWidths) {
    auto fonts = loadFonts();
    ASSERT_TRUE(fonts) << fonts.error().message;
    struct Case {
        char code;
        int small;
        int large;
    };
    for (Case c : {Case{'!', 2, 2}, Case{'A', 7, 10}, Case{'g', 5, 7}}) {
        EXPECT_EQ(fonts->small.glyphWidth(static_cast<std::uint8_t>(c.code)), c.small) << c.code;
        EXPECT_EQ(fonts->large.glyphWidth(static_cast<std::uint8_t>(c.code)), c.large) << c.code;
    }
    EXPECT_EQ(fonts->small.glyphWidth('H'), 7);
    EXPECT_EQ(fonts->small.glyphWidth('i'), 2);
    // Both an unknown id and an unknown resource type give an empty span, not an error.
    EXPECT_TRUE(findFontResource(kFontResourceType, 3).empty());
    EXPECT_TRUE(findFontResource(256, kSmallFontId).empty());
}

// One change to the small font's bytes that parse must refuse.
struct DamagedFont {
    const char* name;
    std::size_t at;      // byte to change, or the size to cut to when cut is set
    std::uint8_t value;
    bool cut;
};

class BitmapFontRefuses : public ::testing::TestWithParam<DamagedFont> {};

TEST_P(BitmapFontRefuses, DamagedResource) {
    auto original = findFontResource(kFontResourceType, kSmallFontId);
    std::vector<std::uint8_t> bytes(original.begin(), original.end());
    // When `cut` is set, the copy is shortened to `at` bytes; otherwise a single byte is
    // overwritten.
    if (GetParam().cut)
        bytes.resize(GetParam().at);
    else
        bytes[GetParam().at] = GetParam().value;
    EXPECT_FALSE(BitmapFont::parse(bytes));
}

// 300 slots is 0x012C, so zeroing byte 5 leaves 44 slots. Byte 8 is the low byte of the height 12,
// so zeroing it makes the height zero. 16 + 4 × 65 + 3 is the top byte of slot 65's offset, so
// 0x7F pushes the offset to at least 0x7F000000. The cuts fall inside the 16-byte header, inside
// the 16 + 4 × 300 = 1216-byte slot table, and beyond it.
INSTANTIATE_TEST_SUITE_P(Cases, BitmapFontRefuses,
                         ::testing::Values(DamagedFont{"Mark", 0, '2', false}, DamagedFont{"FewSlots", 5, 0, false},
                                           DamagedFont{"ZeroHeight", 8, 0, false},
                                           DamagedFont{"OffsetOutside", 16 + 4 * 65 + 3, 0x7F, false},
                                           DamagedFont{"CutInHeader", 10, 0, true},
                                           DamagedFont{"CutInSlots", 400, 0, true},
                                           DamagedFont{"CutInPixels", 2000, 0, true}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

#if defined(KELVRA_FONTGEN) && defined(KELVRA_FONT_SOURCE) && defined(KELVRA_OUTLINE_FONT)
// Runs the generator on the outline font and requires its output to match the committed source
// byte for byte. The test is skipped when the outline font file is absent.
TEST(FontArtwork, RegeneratingGivesTheCommittedBytes) {
    if (!std::filesystem::exists(KELVRA_OUTLINE_FONT)) GTEST_SKIP() << "no " KELVRA_OUTLINE_FONT;
    test::TempDir dir;
    std::string out = dir.file("fonts.cpp");
    // Each path is wrapped in single quotes so the shell passes it as one argument.
    std::string command = std::string("'") + KELVRA_FONTGEN + "' '" + KELVRA_OUTLINE_FONT + "' '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(test::readBytes(out) == test::readBytes(KELVRA_FONT_SOURCE))
        << "run fontgen to bring " KELVRA_FONT_SOURCE " up to date";
}
#endif

}  // namespace
}  // namespace kelvra::sunvel::subtitles
