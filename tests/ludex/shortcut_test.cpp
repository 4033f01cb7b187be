// Whether the shortcut counts as present: it must open for reading as a file.
#include "ludex/shortcut.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/common/dosdrive/temp_home.h"

namespace kelvra::ludex {
namespace {

namespace fs = std::filesystem;

class ShortcutTest : public ::testing::Test {
protected:
    fs::path shortcut() const { return m_dir.path() / "vornak.pif"; }
    dosdrive::test::TempDir m_dir;
};

TEST_F(ShortcutTest, ReadableFileIsPresent) {
    dosdrive::test::writeTextFile(shortcut());
    EXPECT_TRUE(canOpenForReading(shortcut()));
}

TEST_F(ShortcutTest, EmptyFileIsPresent) {
    dosdrive::test::writeTextFile(shortcut(), "");
    EXPECT_TRUE(canOpenForReading(shortcut()));
}

TEST_F(ShortcutTest, MissingFileIsAbsent) { EXPECT_FALSE(canOpenForReading(shortcut())); }

TEST_F(ShortcutTest, FolderOfThatNameIsAbsent) {
    fs::create_directory(shortcut());
    EXPECT_FALSE(canOpenForReading(shortcut()));
}

TEST_F(ShortcutTest, DanglingLinkIsAbsent) {
    fs::create_symlink(m_dir.path() / "nowhere.pif", shortcut());
    EXPECT_FALSE(canOpenForReading(shortcut()));
}

TEST_F(ShortcutTest, ShortcutThatCannotBeOpenedIsAbsent) {
    // A name that is there but cannot be opened, for root too: a link to itself.
    std::filesystem::create_symlink(shortcut().filename(), shortcut());
    EXPECT_TRUE(std::filesystem::is_symlink(shortcut()));
    EXPECT_FALSE(canOpenForReading(shortcut()));
}

TEST(WindowsDirectoryInBuffer, CutsToTheBuffer) {
    EXPECT_EQ(windowsDirectoryInBuffer("C:\\WINDOWS"), "C:\\WINDOWS");
    std::string longName = "C:\\" + std::string(300, 'W');
    EXPECT_EQ(windowsDirectoryInBuffer(longName), longName.substr(0, kMaxPath - 1));
}

}  // namespace
}  // namespace kelvra::ludex
