// Hex numbers as the registry file formats and kelreg read them: the whole
// text, a bounded number of digits, both letter cases.
#include <gtest/gtest.h>

#include "common/text/hex_digits.h"

namespace kelvra::text {
namespace {

struct HexCase {
    const char* text;
    std::size_t maxDigits;
    std::optional<std::uint32_t> value;
};

TEST(HexNumber, ReadsTheWholeTextOrNothing) {
    const HexCase cases[] = {
        {"0", 8, 0u},          {"fF", 2, 0xFFu},           {"DeadBeef", 8, 0xDEADBEEFu}, {"ffffffff", 8, 0xFFFFFFFFu},
        {"", 8, std::nullopt}, {"100", 2, std::nullopt},  {"123456789", 8, std::nullopt},
        {"123456789", 12, std::nullopt},  // never more than fits in 32 bits
        {"1g", 8, std::nullopt}, {" 1", 8, std::nullopt}, {"0x1", 8, std::nullopt}, {"-1", 8, std::nullopt},
    };
    for (const HexCase& c : cases) EXPECT_EQ(parseHexNumber(c.text, c.maxDigits), c.value) << c.text;
}

TEST(HexNumber, DigitValues) {
    EXPECT_EQ(hexDigit('0'), 0);
    EXPECT_EQ(hexDigit('9'), 9);
    EXPECT_EQ(hexDigit('a'), 10);
    EXPECT_EQ(hexDigit('F'), 15);
    for (char c : std::string_view("gG/:@`\0 ", 8)) EXPECT_EQ(hexDigit(c), -1) << int(c);
}

}  // namespace
}  // namespace kelvra::text
