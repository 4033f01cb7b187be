// Finding DOSBox on the search path, and a shortcut that cannot start
// returning instead of replacing the process.
#include "ludex/dosbox_launch.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/common/dosdrive/temp_home.h"
#include "tests/ludex/pif_builder.h"

namespace kelvra::ludex {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder; fake dosbox programs are shell scripts placed in named
// subfolders, so a search path can be built from them.
class FindDosboxTest : public ::testing::Test {
protected:
    // The mode decides whether the script counts as a program: 0644 gives a readable file with no
    // execute bit, 0755 an executable one.
    fs::path makeProgram(const std::string& folder, mode_t mode) {
        fs::path path = m_dir.path() / folder / "dosbox";
        dosdrive::test::writeTextFile(path, "#!/bin/sh\n");
        ::chmod(path.c_str(), mode);
        return path;
    }
    std::string folder(const std::string& name) const { return (m_dir.path() / name).string(); }

    dosdrive::test::TempDir m_dir;
};

TEST_F(FindDosboxTest, TakesTheFirstExecutable) {
    makeProgram("plain", 0644);
    fs::path wanted = makeProgram("bin", 0755);
    makeProgram("later", 0755);
    fs::create_directories(m_dir.path() / "dir" / "dosbox");
    // Traced left to right: "none" does not exist, "plain" holds a non-executable file, "dir"
    // holds a folder named dosbox, and the empty entry between "::" is skipped. "bin" wins even
    // though "later" also holds an executable.
    std::string path = folder("none") + ":" + folder("plain") + ":" + folder("dir") + "::" + folder("bin") + ":" +
                       folder("later");
    EXPECT_EQ(findDosbox(path), wanted);
}

TEST_F(FindDosboxTest, RelativeFoldersArePassedOver) {
    makeProgram("bin", 0755);
    fs::path old = fs::current_path();
    // Changing into the temporary folder makes "bin" and "." resolve to real executables, so a
    // false result shows that relative entries are ignored rather than merely not found.
    fs::current_path(m_dir.path());
    auto found = findDosbox("bin:.:");
    fs::path wanted = makeProgram(".", 0755);
    // Neither an empty entry nor "." counts as the current folder, though a dosbox now sits there.
    auto foundInCurrent = findDosbox(":.");
    // The working folder is restored before the checks, so the rest of the run keeps its original
    // working folder.
    fs::current_path(old);
    EXPECT_FALSE(found);
    EXPECT_FALSE(foundInCurrent) << wanted;
}

TEST_F(FindDosboxTest, NothingOnAnEmptyPath) { EXPECT_FALSE(findDosbox("")); }

TEST(StartShortcut, ReturnsWithAReasonWhenItCannotStart) {
    dosdrive::test::TempDir home;
    dosdrive::DriveMap drives(home.path());
    ASSERT_TRUE(drives.ensureDefaultDrive().ok());
    fs::path shortcut = home.path() / "vornak.pif";
    auto bytes = test::makePif({});
    dosdrive::test::writeTextFile(shortcut, std::string(bytes.begin(), bytes.end()));

    // The search path holds only the temporary home, which has the shortcut but no dosbox, so the
    // error must name DOSBox.
    dosdrive::test::ScopedEnv noDosbox("PATH", home.path().string());
    auto missingDosbox = startShortcut(shortcut, " ", drives);
    ASSERT_FALSE(missingDosbox.ok());
    EXPECT_NE(missingDosbox.error().message.find("DOSBox"), std::string::npos);

    // A stand-in that is never reached: the shortcut's folder is on drive C:, its program is not.
    fs::create_directories(home.path() / "drive_c" / "VORNAK");
    fs::path bin = home.path() / "bin";
    dosdrive::test::writeTextFile(bin / "dosbox", "#!/bin/sh\nexit 3\n");
    ::chmod((bin / "dosbox").c_str(), 0755);
    dosdrive::test::ScopedEnv withDosbox("PATH", bin.string());
    // The default shortcut names C:\VORNAK\VORNAK.EXE; its folder is present and the file is
    // absent, so the error must name the program rather than DOSBox.
    auto missingGame = startShortcut(shortcut, " ", drives);
    ASSERT_FALSE(missingGame.ok());
    EXPECT_NE(missingGame.error().message.find("VORNAK.EXE"), std::string::npos);
}

TEST(ExecProgram, ReportsAProgramThatCannotRun) {
    // A path that cannot be executed must come back as an error naming it, instead of ending the
    // test process.
    auto status = execProgram({"/nonexistent/dosbox", "-c", "exit"});
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().message.find("/nonexistent/dosbox"), std::string::npos);
}

}  // namespace
}  // namespace kelvra::ludex
