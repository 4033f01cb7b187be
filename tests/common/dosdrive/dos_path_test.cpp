// Splitting and writing DOS paths.
#include "common/dosdrive/dos_path.h"

#include <gtest/gtest.h>

namespace kelvra::dosdrive {
namespace {

// Each row gives a DOS path as typed, then the drive letter, rootedness and name list the parser
// must return, and the text that formatDosPath must write back for that result.
struct ParseCase {
    const char* text;
    char drive;
    bool rooted;
    std::vector<std::string> names;
    const char* formatted;
};

class ParseDosPath : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDosPath, SplitsAndFormats) {
    const auto& c = GetParam();
    DosPath path = parseDosPath(c.text);
    EXPECT_EQ(path.drive, c.drive);
    EXPECT_EQ(path.rooted, c.rooted);
    EXPECT_EQ(path.names, c.names);
    EXPECT_EQ(formatDosPath(path), c.formatted);
}

// The rows show that forward slashes and doubled or trailing separators collapse, a lower-case
// drive letter comes back upper case, and a drive with nothing after its colon, or a name right
// after it, still counts as rooted. "1:" is not a drive letter, so it stays an ordinary first name
// of a relative path.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseDosPath,
    ::testing::Values(ParseCase{"C:\\WINDOWS\\DESKTOP", 'C', true, {"WINDOWS", "DESKTOP"}, "C:\\WINDOWS\\DESKTOP"},
                      ParseCase{"d:/games//vornak/", 'D', true, {"games", "vornak"}, "D:\\games\\vornak"},
                      ParseCase{"C:\\WINDOWS\\\\DESKTOP\\vornak.pif", 'C', true,
                                {"WINDOWS", "DESKTOP", "vornak.pif"}, "C:\\WINDOWS\\DESKTOP\\vornak.pif"},
                      ParseCase{"C:", 'C', true, {}, "C:\\"},
                      ParseCase{"C:GAME.EXE", 'C', true, {"GAME.EXE"}, "C:\\GAME.EXE"},
                      ParseCase{"\\VORNAK\\V.EXE", 0, true, {"VORNAK", "V.EXE"}, "\\VORNAK\\V.EXE"},
                      ParseCase{"data\\intro.avi", 0, false, {"data", "intro.avi"}, "data\\intro.avi"},
                      ParseCase{"1:\\x", 0, false, {"1:", "x"}, "1:\\x"},
                      ParseCase{"", 0, false, {}, ""}));

// Letters are folded only within ASCII, and a string that is merely a prefix of the other never
// matches.
TEST(EqualsIgnoringCase, ComparesAsciiLettersOnly) {
    EXPECT_TRUE(equalsIgnoringCase("VORNAK.PIF", "vornak.pif"));
    EXPECT_FALSE(equalsIgnoringCase("vornak.pif", "vornak.pi"));
    EXPECT_FALSE(equalsIgnoringCase("\xFC", "\xDC"));  // no folding beyond ASCII
}

}  // namespace
}  // namespace kelvra::dosdrive
