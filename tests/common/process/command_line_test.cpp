// Windows command-line splitting, case by case as Windows splits them.
#include "common/process/command_line.h"

#include <gtest/gtest.h>

namespace kelvra::process {
namespace {

struct SplitCase {
    const char* line;
    std::vector<std::string> args;
};

TEST(CommandLineTest, SplitsAsWindowsDoes) {
    const SplitCase cases[] = {
        {"setup.exe", {"setup.exe"}},
        {"setup.exe /s  /v\tx", {"setup.exe", "/s", "/v", "x"}},
        {"\"C:\\Program Files\\x.exe\" a", {"C:\\Program Files\\x.exe", "a"}},
        {"\"C:\\dir\\\" a", {"C:\\dir\\", "a"}},  // no backslash rules in the program name
        {"\"a b\"c d", {"a b", "c", "d"}},         // the program name ends at its closing quote
        {"x \"a b\" c", {"x", "a b", "c"}},
        {"x a\"b c\"d", {"x", "ab cd"}},
        {"x \"ab\\\"c\" \"\\\\\" d", {"x", "ab\"c", "\\", "d"}},
        {"x a\\\\\\b d\"e f\"g h", {"x", "a\\\\\\b", "de fg", "h"}},
        {"x a\\\\\\\"b c d", {"x", "a\\\"b", "c", "d"}},
        {"x a\\\\\\\\\"b c\" d e", {"x", "a\\\\b c", "d", "e"}},
        {"x C:\\dir\\ end\\", {"x", "C:\\dir\\", "end\\"}},
        {"x \"\"", {"x", ""}},
        {"x \"\" \"\"", {"x", "", ""}},
        {"x \"a\"\"b\"", {"x", "a\"b"}},
        {"x \"\"\"\"", {"x", "\""}},
        {"x a\"b\"\" c d", {"x", "ab\"", "c", "d"}},
        {"x \"a b", {"x", "a b"}},
        {"x   ", {"x"}},
        {" x", {"", "x"}},
        {"", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
}

}  // namespace
}  // namespace kelvra::process
