// Finding the program of a command line on a real folder tree: the current
// folder, DOS drives, names in the wrong case, ".exe" added, names with
// spaces, and Windows programs sent to Wine or refused without it.
#include "common/process/program_resolve.h"

#include <gtest/gtest.h>

#include "tests/common/process/process_fixture.h"

namespace kelvra::process {
namespace {

namespace fs = std::filesystem;

class ProgramResolveTest : public ::testing::Test {
protected:
    // The drive map lives under home, so the default drive's folder is home/drive_c. The nowine
    // folder stays empty, so the search path offers only the system folders.
    void SetUp() override {
        ASSERT_TRUE(m_drives.ensureDefaultDrive().ok());
        fs::create_directories(work());
        fs::create_directories(m_root.path() / "nowine");
        m_context.currentDirectory = work();
        m_context.drives = &m_drives;
        m_context.searchPath = (m_root.path() / "nowine").string() + ":/bin:/usr/bin";
    }
    fs::path work() const { return m_root.path() / "work"; }
    // Resolved host folder of drive C, used to build files the tests reach through C: paths.
    fs::path driveC() const { return fs::canonical(m_root.path() / "home" / "drive_c"); }

    dosdrive::test::TempDir m_root;
    dosdrive::DriveMap m_drives{m_root.path() / "home"};
    ResolveContext m_context;
};

struct ResolveCase {
    const char* line;
    const char* program;  // relative to the test root
    std::vector<std::string> args;
};

TEST_F(ProgramResolveTest, FindsProgramsAsCreateProcessDoes) {
    writeScript(work() / "run.sh", "exit 0\n");
    writeScript(work() / "sub" / "Tool", "exit 0\n");
    writeScript(m_root.path() / "home" / "drive_c" / "GAMES" / "Start", "exit 0\n");
    writeScript(m_root.path() / "home" / "drive_c" / "My Games" / "run it", "exit 0\n");
    writeScript(m_root.path() / "home" / "drive_c" / "windows" / "system" / "helper", "exit 0\n");
    writeScript(work() / "plain.exe.sh", "exit 0\n");
    // Matching ignores case in every part of the path, so RUN.SH finds run.sh and c:\games\start
    // finds GAMES/Start. The unquoted name with spaces is still found, leaving "now" as its
    // argument. Leading spaces are skipped, and "helper" is found in windows/system on drive C,
    // outside the current folder.
    const ResolveCase cases[] = {
        {"run.sh a b", "work/run.sh", {"a", "b"}},
        {"RUN.SH", "work/run.sh", {}},
        {"sub\\TOOL \"x y\"", "work/sub/Tool", {"x y"}},
        {"c:\\games\\start -x", "home/drive_c/GAMES/Start", {"-x"}},
        {"C:\\My Games\\run it now", "home/drive_c/My Games/run it", {"now"}},
        {"\"C:\\My Games\\run it\" now", "home/drive_c/My Games/run it", {"now"}},
        {"  helper", "home/drive_c/windows/system/helper", {}},
    };
    for (const auto& c : cases) {
        auto plan = planLaunch(c.line, m_context);
        ASSERT_TRUE(plan.ok()) << c.line << ": " << plan.error().message;
        // Both sides are made canonical, since the plan's path may be spelled differently from the
        // root-relative one.
        EXPECT_EQ(fs::canonical(plan->program), fs::canonical(m_root.path() / c.program)) << c.line;
        EXPECT_FALSE(plan->throughWine);
        // argv[0] is skipped; only the arguments after the program are compared.
        std::vector<std::string> args(plan->argv.begin() + 1, plan->argv.end());
        EXPECT_EQ(args, c.args) << c.line;
    }
    // sh is in neither the current folder nor drive C, so it comes from the search path.
    auto fromPath = planLaunch("sh -c true", m_context);
    ASSERT_TRUE(fromPath.ok());
    EXPECT_EQ(fromPath->program, fs::path("/bin/sh"));
}

TEST_F(ProgramResolveTest, RefusesWhatCannotRun) {
    dosdrive::test::writeTextFile(work() / "data.txt", "not a program");
    writeScript(work() / "SETUP.EXE", "exit 0\n");
    m_context.searchPath = (m_root.path() / "nowine").string();  // Wine may well be in /usr/bin
    // Each case must fail with a message containing the given text. Whitespace alone counts as
    // empty, and a quoted name is reported without its quotes. A file without the execute bit is
    // refused, and "setup" finds SETUP.EXE, which needs Wine.
    const std::pair<const char*, const char*> cases[] = {
        {"", "the command line is empty"},
        {"   ", "the command line is empty"},
        {"missing.exe /s", "cannot find the program 'missing.exe'"},
        {"\"no such\" x", "cannot find the program 'no such'"},
        {"data.txt", "it is not an executable program"},
        {"setup /s", "Wine is not installed: cannot run"},
    };
    for (const auto& [line, message] : cases) {
        auto plan = planLaunch(line, m_context);
        ASSERT_FALSE(plan.ok()) << line;
        EXPECT_NE(plan.error().message.find(message), std::string::npos) << line << ": " << plan.error().message;
    }
}

TEST_F(ProgramResolveTest, WindowsProgramsGoThroughWine) {
    fs::path wineDir = m_root.path() / "winebin";
    writeScript(wineDir / "wine", "exit 0\n");
    m_context.searchPath = wineDir.string() + ":/bin";
    dosdrive::test::writeTextFile(driveC() / "INSTALL" / "Setup.Exe", "MZ");  // needs no execute bit of its own
    // Both spellings reach the same file: the first by ignoring case, the second also by adding
    // ".exe". Wine gets the program as a C: path in the on-disk case, followed by the arguments.
    for (const char* line : {"c:\\install\\setup.exe /q \"a b\"", "C:\\INSTALL\\SETUP /q \"a b\""}) {
        auto plan = planLaunch(line, m_context);
        ASSERT_TRUE(plan.ok()) << line << ": " << plan.error().message;
        EXPECT_TRUE(plan->throughWine);
        EXPECT_EQ(plan->executable, wineDir / "wine");
        EXPECT_EQ(plan->argv, (std::vector<std::string>{"wine", "C:\\INSTALL\\Setup.Exe", "/q", "a b"}));
    }
    // Only the last extension counts, in any case, so "c.exe.sh" is native.
    for (const char* name : {"a.EXE", "b.com", "c.Bat", "d.pif"}) EXPECT_TRUE(isWindowsProgram(name)) << name;
    for (const char* name : {"a.sh", "b", "c.exe.sh"}) EXPECT_FALSE(isWindowsProgram(name)) << name;
}

TEST_F(ProgramResolveTest, SuiteProgramsByWindowsNameRunNativelyWithMappedPaths) {
    fs::path bin = m_root.path() / "bin";
    for (const char* name : {"sunvel", "ludex", "ventrix"}) writeScript(bin / name, "exit 0\n");
    fs::path wineDir = m_root.path() / "winebin";
    writeScript(wineDir / "wine", "exit 0\n");
    m_context.searchPath = wineDir.string() + ":/bin";
    m_context.suiteBinDirectory = bin;
    // A Windows copy on the disc must not win over ours.
    dosdrive::test::writeTextFile(driveC() / "DISC" / "SUNVEL.EXE", "MZ");
    dosdrive::test::writeTextFile(driveC() / "DISC" / "Movies" / "Intro.avi", "RIFF");
    fs::create_directories(work() / "Data");
    const std::string intro = (driveC() / "DISC" / "Movies" / "Intro.avi").string();
    const ResolveCase cases[] = {
        {"SUNVEL.EXE C:\\DISC\\MOVIES\\INTRO.AVI -demo", "bin/sunvel", {intro, "-demo"}},
        {"c:\\disc\\sunvel.exe c:/disc/movies/intro.avi", "bin/sunvel", {intro}},
        {"\"C:\\Program Files\\Suite\\Ludex.Exe\" GERMAN", "bin/ludex", {"GERMAN"}},
        {"C:\\Program Files\\Suite\\LUDEX.EXE /x", "bin/ludex", {"/x"}},
        {"ventrix -d data\\x.tre Z:\\", "bin/ventrix", {"-d", "Data/x.tre", "/"}},
        {"Ventrix.exe \"\"", "bin/ventrix", {""}},
    };
    for (const auto& c : cases) {
        auto plan = planLaunch(c.line, m_context);
        ASSERT_TRUE(plan.ok()) << c.line << ": " << plan.error().message;
        EXPECT_TRUE(plan->suiteProgram) << c.line;
        EXPECT_FALSE(plan->throughWine) << c.line;
        // Compared as given, without canonical: executable is suiteBinDirectory joined with the
        // name.
        EXPECT_EQ(plan->executable, m_root.path() / c.program) << c.line;
        std::vector<std::string> args(plan->argv.begin() + 1, plan->argv.end());
        EXPECT_EQ(args, c.args) << c.line;
    }
    // Names that only contain a suite name are Windows programs as usual.
    dosdrive::test::writeTextFile(driveC() / "SUNVELX.EXE", "MZ");
    auto other = planLaunch("C:\\SUNVELX.EXE", m_context);
    ASSERT_TRUE(other.ok()) << other.error().message;
    EXPECT_TRUE(other->throughWine);
    // Without our program in the bin folder it is an error, never Wine.
    m_context.suiteBinDirectory = m_root.path() / "nowhere";
    auto missing = planLaunch("C:\\DISC\\SUNVEL.EXE x.avi", m_context);
    ASSERT_FALSE(missing.ok());
    // The message names the suite program by its base name.
    EXPECT_NE(missing.error().message.find("the suite's own program 'sunvel'"), std::string::npos)
        << missing.error().message;
}

}  // namespace
}  // namespace kelvra::process
