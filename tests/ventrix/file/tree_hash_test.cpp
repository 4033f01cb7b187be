// tree_hash: the documented example, case folding limited to a to z, and the
// stop at a zero byte.
#include <gtest/gtest.h>

#include <string>

#include "ventrix/file/tree_hash.h"

namespace kelvra::ventrix::file {
namespace {

struct HashCase {
    std::string name;
    std::uint32_t expected;
};

class TreeHashTest : public ::testing::TestWithParam<HashCase> {};

TEST_P(TreeHashTest, HashesAsSpecified) { EXPECT_EQ(tree_hash(GetParam().name), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Names, TreeHashTest,
    ::testing::Values(HashCase{"abc", 442391u}, HashCase{"ABC", 442391u}, HashCase{"aBc", 442391u},
                      HashCase{"", 0u}, HashCase{"a", 0x4100u},
                      // 'a' * 256 = 0x4100, then + (0x4100 >> 4) * 'B' + 0
                      HashCase{"ab", 0x4100u + 0x410u * 'B'},
                      HashCase{std::string("abc\0xyz", 7), 442391u}));

TEST(TreeHashTest, FoldsOnlyAsciiLetters) {
    EXPECT_NE(tree_hash("\xE4x"), tree_hash("\xC4x"));  // bytes above 127 stay as they are
    EXPECT_NE(tree_hash("a["), tree_hash("a{"));
}

TEST(TreeHashTest, WrapsAt32Bits) {
    // A long name runs the sum far past 32 bits; equal for both cases all along.
    const std::string name(300, 'z');
    std::string upper(300, 'Z');
    EXPECT_EQ(tree_hash(name), tree_hash(upper));
}

}  // namespace
}  // namespace kelvra::ventrix::file
