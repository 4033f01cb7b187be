// The exact DOSBox command line built for sample shortcuts, on a real
// temporary drive C:, and the shortcuts it refuses.
#include "ludex/dosbox_command.h"

#include <gtest/gtest.h>

#include "tests/common/dosdrive/temp_home.h"

namespace kelvra::ludex {
namespace {

namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

// The path is used as argv[0] and only compared, never run.
const fs::path kDosbox = "/usr/bin/dosbox";

class DosboxCommandTest : public ::testing::Test {
protected:
    // Drive C: is created under the home; its canonical path is kept so the expected mount line
    // matches the built one.
    void SetUp() override {
        ASSERT_TRUE(m_drives.ensureDefaultDrive().ok());
        m_driveC = fs::canonical(m_home.path() / "drive_c");
        // The file on disk is spelled Vornak.exe under vornak while shortcuts name VORNAK.EXE, so
        // the check for the program does not depend on case.
        dosdrive::test::writeTextFile(m_driveC / "vornak" / "Vornak.exe");
    }

    // The expected mount line quotes the host path of drive C:.
    std::string mountC() const { return "mount c \"" + m_driveC.string() + "\""; }

    // By default, extra is a single blank, which SampleShortcut shows adds nothing to the run
    // line.
    Result<Argv> build(const PifInfo& pif, std::string_view extra = " ") const {
        return buildDosboxArgv(kDosbox, pif, extra, m_drives);
    }

    dosdrive::test::TempDir m_home;
    dosdrive::DriveMap m_drives{m_home.path()};
    fs::path m_driveC;
};

TEST_F(DosboxCommandTest, SampleShortcut) {
    // The fields here hold a title, program, folder and parameters.
    auto argv = build({"Vornak", "C:\\VORNAK\\VORNAK.EXE", "C:\\VORNAK", "/nosound"});
    ASSERT_TRUE(argv.ok()) << argv.error().message;
    // The order is: mount the drives, switch to the folder's drive, cd to the folder without its
    // drive letter, run the program with its parameters, then exit.
    EXPECT_EQ(*argv, (Argv{"/usr/bin/dosbox", "-c", mountC(), "-c", "C:", "-c", "cd \\VORNAK", "-c",
                           "C:\\VORNAK\\VORNAK.EXE /nosound", "-c", "exit"}));
}

struct LayoutCase {
    const char* name;
    PifInfo pif;
    const char* extra;
    const char* cd;
    const char* run;
};

class DosboxLayout : public DosboxCommandTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(DosboxLayout, StartsInTheRightFolder) {
    const auto& c = GetParam();
    auto argv = build(c.pif, c.extra);
    ASSERT_TRUE(argv.ok()) << argv.error().message;
    EXPECT_EQ(*argv, (Argv{"/usr/bin/dosbox", "-c", mountC(), "-c", "C:", "-c", c.cd, "-c", c.run, "-c", "exit"}));
}

// An empty folder means the program's own folder, and a relative program is run as written. A
// program with a leading backslash takes the folder's drive, and a folder without a drive means
// C:. Slashes become backslashes, a trailing slash is dropped, and a non-blank extra argument
// follows the parameters after a blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, DosboxLayout,
    ::testing::Values(
        LayoutCase{"NoFolderUsesTheProgramsFolder", {"", "C:\\VORNAK\\VORNAK.EXE", "", ""}, " ", "cd \\VORNAK",
                   "C:\\VORNAK\\VORNAK.EXE"},
        LayoutCase{"ProgramInTheFolder", {"", "VORNAK.EXE", "c:\\vornak", "-x"}, " ", "cd \\vornak",
                   "VORNAK.EXE -x"},
        LayoutCase{"ProgramFromTheRootOfTheFolderDrive", {"", "\\VORNAK\\VORNAK.EXE", "C:\\", ""}, " ", "cd \\",
                   "C:\\VORNAK\\VORNAK.EXE"},
        LayoutCase{"FolderWithoutDrive", {"", "VORNAK.EXE", "VORNAK", ""}, " ", "cd \\VORNAK", "VORNAK.EXE"},
        LayoutCase{"ForwardSlashes", {"", "C:/VORNAK/VORNAK.EXE", "C:/VORNAK/", ""}, " ", "cd \\VORNAK",
                   "C:\\VORNAK\\VORNAK.EXE"},
        LayoutCase{"NonBlankExtraArgumentFollowsTheParameters", {"", "C:\\VORNAK\\VORNAK.EXE", "", "-a"}, "-b",
                   "cd \\VORNAK", "C:\\VORNAK\\VORNAK.EXE -a -b"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(DosboxCommandTest, EachDriveNamedIsMounted) {
    fs::path cdrom = m_home.path() / "cdrom";
    dosdrive::test::writeTextFile(cdrom / "GAME" / "VORNAK.EXE");
    // A link named d: in the devices folder makes drive D: exist.
    fs::create_directory_symlink(cdrom, m_drives.devicesDirectory() / "d:");
    auto argv = build({"", "D:\\GAME\\VORNAK.EXE", "C:\\VORNAK", ""});
    ASSERT_TRUE(argv.ok()) << argv.error().message;
    // D: is mounted after C:, and the working drive is still the folder's C:.
    EXPECT_EQ(*argv, (Argv{"/usr/bin/dosbox", "-c", mountC(), "-c",
                           "mount d \"" + fs::canonical(cdrom).string() + "\"", "-c", "C:", "-c", "cd \\VORNAK",
                           "-c", "D:\\GAME\\VORNAK.EXE", "-c", "exit"}));
}

TEST_F(DosboxCommandTest, DriveFolderWithBlanksIsQuoted) {
    fs::path spaced = m_home.path() / "my games";
    dosdrive::test::writeTextFile(spaced / "V.EXE");
    fs::create_directory_symlink(spaced, m_drives.devicesDirectory() / "e:");
    auto argv = build({"", "E:\\V.EXE", "", ""});
    ASSERT_TRUE(argv.ok()) << argv.error().message;
    // E: is the only drive named, so its mount line sits at index 2 and no C: mount comes before
    // it; the blank stays inside the quotes.
    EXPECT_EQ((*argv)[2], "mount e \"" + fs::canonical(spaced).string() + "\"");
}

struct RefusedCase {
    const char* name;
    PifInfo pif;
    const char* messagePart;
};

class DosboxRefused : public DosboxCommandTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(DosboxRefused, SaysWhy) {
    auto argv = build(GetParam().pif);
    ASSERT_FALSE(argv.ok());
    EXPECT_NE(argv.error().message.find(GetParam().messagePart), std::string::npos) << argv.error().message;
}

// The rows are: a pipe, a redirection, a % sign, a quote, a blank in the program or the folder, a
// carriage return, a path with no file name, an unmapped drive, a missing program and a missing
// folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, DosboxRefused,
    ::testing::Values(
        RefusedCase{"PipeInParameters", {"", "C:\\VORNAK\\VORNAK.EXE", "", "x | del *.*"}, "'|'"},
        RefusedCase{"RedirectionInParameters", {"", "C:\\VORNAK\\VORNAK.EXE", "", "> C:\\AUTOEXEC.BAT"}, "'>'"},
        RefusedCase{"BatchVariable", {"", "C:\\VORNAK\\VORNAK.EXE", "", "%PATH%"}, "'%'"},
        RefusedCase{"QuoteInProgram", {"", "C:\\VORNAK\\VOR\"NAK.EXE", "", ""}, "'\"'"},
        RefusedCase{"BlankInProgram", {"", "C:\\VORNAK\\VORNAK.EXE X", "C:\\VORNAK", ""}, "program holds ' '"},
        RefusedCase{"BlankInFolder", {"", "VORNAK.EXE", "C:\\MY GAMES", ""}, "folder holds ' '"},
        RefusedCase{"ControlCharacter", {"", "C:\\VORNAK\\VORNAK.EXE", "", "a\rexit"}, "control character"},
        RefusedCase{"NoProgramName", {"", "C:\\", "", ""}, "names no program"},
        RefusedCase{"UnknownDrive", {"", "Q:\\VORNAK.EXE", "", ""}, "drive Q:"},
        RefusedCase{"ProgramNotThere", {"", "C:\\VORNAK\\MISSING.EXE", "", ""}, "MISSING.EXE"},
        RefusedCase{"FolderNotThere", {"", "VORNAK.EXE", "C:\\NOWHERE", ""}, "NOWHERE"}),
    [](const auto& row) { return std::string(row.param.name); });

// The mount path is written inside quotes, so a quote in the host folder refuses the drive, and
// the message names that drive.
TEST_F(DosboxCommandTest, DriveFolderWithAQuoteIsRefused) {
    fs::path quoted = m_home.path() / "say \"hi\"";
    dosdrive::test::writeTextFile(quoted / "V.EXE");
    fs::create_directory_symlink(quoted, m_drives.devicesDirectory() / "e:");
    auto argv = build({"", "E:\\V.EXE", "", ""});
    ASSERT_FALSE(argv.ok());
    EXPECT_NE(argv.error().message.find("drive E:"), std::string::npos) << argv.error().message;
}

}  // namespace
}  // namespace kelvra::ludex
