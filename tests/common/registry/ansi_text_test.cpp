// Windows-1252 to UTF-8 and back, the conversion at the .reg file boundary.
#include "common/registry/ansi_text.h"

#include <gtest/gtest.h>

namespace kelvra::registry {
namespace {

struct AnsiCase {
    std::string ansi;
    std::string utf8;
};

TEST(AnsiTextTest, ConvertsBothWays) {
    const AnsiCase cases[] = {
        {"plain", "plain"},
        {"Gr\xFC\xDF" "e", "Grüße"},
        {"\x80 \x9F \xA0\xFF", "€ Ÿ \u00A0ÿ"},
        {"\x81\x8D", "\u0081\u008D"},  // unassigned bytes stand for the C1 controls
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ansiToUtf8(c.ansi), c.utf8);
        EXPECT_EQ(utf8ToAnsi(c.utf8), c.ansi);
    }
    for (int b = 0; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToAnsi(ansiToUtf8(one)), one) << b;
    }
}

TEST(AnsiTextTest, RefusesWhatWindows1252CannotWrite) {
    for (const char* text : {"日本", "\xC3", "\xC3\x28", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_FALSE(utf8ToAnsi(text)) << text;
}

}  // namespace
}  // namespace kelvra::registry
