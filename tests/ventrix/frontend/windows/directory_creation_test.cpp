// Splitting script paths into directory levels and creating them on disk.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "ventrix/frontend/windows/directory_creation.h"

namespace kelvra::ventrix::frontend::windows {
namespace {

// One splitting case. levels lists each directory prefix from outermost to innermost, without the
// bare drive or share root. fileName is what follows the last separator, and is empty when the
// path ends in one.
struct LevelsCase {
    const char* name;
    const char* path;
    std::vector<std::string> levels;
    const char* fileName;
};

class DirectoryLevelsTest : public ::testing::TestWithParam<LevelsCase> {};

TEST_P(DirectoryLevelsTest, SplitsIntoLevels) {
    const PathLevels levels = splitPathLevels(GetParam().path);
    EXPECT_EQ(directoryLevels(levels), GetParam().levels);
    EXPECT_EQ(levels.fileName, GetParam().fileName);
}

// Forward slashes come back as backslashes, and "D:games" gains a root backslash. The server and
// share of a UNC path count as one root, so its first level already includes dir. The empty
// segment from a doubled separator is dropped.
const LevelsCase kLevelCases[] = {
    {"Drive", "C:\\games\\rally\\save.dat", {"C:\\games", "C:\\games\\rally"}, "save.dat"},
    {"ForwardSlashes", "C:/games/rally/", {"C:\\games", "C:\\games\\rally"}, ""},
    {"DriveRelativeStartsAtRoot", "D:games\\x.txt", {"D:\\games"}, "x.txt"},
    {"RootOfCurrentDrive", "\\a\\b\\c.txt", {"\\a", "\\a\\b"}, "c.txt"},
    {"RelativeStaysRelative", "logs\\today\\out.txt", {"logs", "logs\\today"}, "out.txt"},
    {"Unc", "\\\\server\\share\\dir\\f", {"\\\\server\\share\\dir"}, "f"},
    {"DoubledSeparatorsDropped", "C:\\a\\\\b\\f", {"C:\\a", "C:\\a\\b"}, "f"},
    {"FileOnly", "readme.txt", {}, "readme.txt"},
};
// Test names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(Paths, DirectoryLevelsTest, ::testing::ValuesIn(kLevelCases),
                         [](const ::testing::TestParamInfo<LevelsCase>& p) { return std::string(p.param.name); });

class DirectoryCreationTest : public ::testing::Test {
protected:
    DirectoryCreationTest() {
        std::random_device random;
        // A random suffix keeps runs that share the temporary directory out of each other's
        // folders. Paths starting with C: resolve into drive_c.
        root = std::filesystem::temp_directory_path() / ("vx-mkdir-" + std::to_string(random()));
        std::filesystem::create_directories(root / "drive_c");
    }
    ~DirectoryCreationTest() override {
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(root, error);
    }

    // "C:" is drive_c under the test folder; other paths are relative to the test folder.
    HostPathResolver resolver() const {
        // The lambda captures this, so the resolver must not be used after the fixture is gone.
        return [this](std::string_view path) {
            std::string text(path);
            for (char& c : text)
                if (c == '\\') c = '/';
            // substr(3) drops "C:/", so "C:\\games\\rally" becomes root/drive_c/games/rally.
            if (text.rfind("C:", 0) == 0) return root / "drive_c" / text.substr(3);
            return root / text;
        };
    }

    std::filesystem::path root;
};

// Only directories are made: the last component of a file path is left uncreated.
TEST_F(DirectoryCreationTest, CreatesEveryMissingLevelOfAFile) {
    EXPECT_TRUE(createPathDirectories("C:\\games\\rally\\save.dat", resolver()));
    EXPECT_TRUE(std::filesystem::is_directory(root / "drive_c/games/rally"));
    EXPECT_FALSE(std::filesystem::exists(root / "drive_c/games/rally/save.dat"));
}

// Here the last component is a directory too. Repeating the call with a trailing separator on the
// now existing directory still succeeds.
TEST_F(DirectoryCreationTest, CreatesTheDirectoryItselfWithoutTrailingSeparator) {
    EXPECT_TRUE(createDirectory("C:\\new\\dir", resolver()));
    EXPECT_TRUE(std::filesystem::is_directory(root / "drive_c/new/dir"));
    EXPECT_TRUE(createDirectory("C:\\new\\dir\\", resolver()));
}

TEST_F(DirectoryCreationTest, ALevelBlockedByAFileIsReported) {
    std::filesystem::create_directories(root / "drive_c/a");
    { std::ofstream(root / "drive_c/a/b") << "x"; }
    // A regular file at a\b stops creation: the call fails and nothing below it is made.
    EXPECT_FALSE(createDirectory("C:\\a\\b\\c", resolver()));
    EXPECT_FALSE(std::filesystem::exists(root / "drive_c/a/b/c"));
}

}  // namespace
}  // namespace kelvra::ventrix::frontend::windows
