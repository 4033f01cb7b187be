// Starting real programs and waiting for them: exit codes, deaths by
// signal, arguments and folder as the program sees them, null standard
// streams, and the callback that keeps the caller's events going.
#include "common/process/child_process.h"

#include <signal.h>

#include <gtest/gtest.h>

#include "tests/common/process/process_fixture.h"

namespace kelvra::process {
namespace {

namespace fs = std::filesystem;

class ChildProcessTest : public ::testing::Test {
protected:
    // Each test runs in its own temporary folder, with a search path of only the two system
    // folders. Tests change these fields before calling run.
    void SetUp() override {
        m_context.currentDirectory = m_dir.path();
        m_context.searchPath = "/bin:/usr/bin";
    }
    // Takes the same path as a real caller: the line is resolved against m_context, then started
    // and waited for, with whileWaiting called during the wait.
    Result<ExitStatus> run(const std::string& line, const std::function<void()>& whileWaiting = {}) {
        return runCommandLine(line, m_context, whileWaiting);
    }

    dosdrive::test::TempDir m_dir;
    ResolveContext m_context;
};

TEST_F(ChildProcessTest, ReportsHowTheProgramEnded) {
    writeScript(m_dir.path() / "exit7", "exit 7\n");
    writeScript(m_dir.path() / "killed", "kill -9 $$\n");
    struct Case {
        const char* line;
        bool exited;
        int code;
        int signal;
    };
    // Names without a folder are found in the current folder, as "exit7" and "killed" are. A
    // program ended by a signal reports exited false, code 0 and the signal number.
    const Case cases[] = {
        {"/bin/true", true, 0, 0},
        {"/bin/false", true, 1, 0},
        {"exit7", true, 7, 0},
        {"killed", false, 0, SIGKILL},
    };
    for (const auto& c : cases) {
        auto status = run(c.line);
        ASSERT_TRUE(status.ok()) << c.line << ": " << status.error().message;
        EXPECT_EQ(status->exited, c.exited) << c.line;
        EXPECT_EQ(status->code, c.code) << c.line;
        EXPECT_EQ(status->signal, c.signal) << c.line;
    }
}

TEST_F(ChildProcessTest, ProgramSeesItsArgumentsFolderAndNullStreams) {
    fs::path out = m_dir.path() / "out.txt";
    writeScript(m_dir.path() / "show",
                "for a in \"$@\"; do echo \"[$a]\"; done > \"" + out.string() + "\"\n"
                "pwd >> \"" + out.string() + "\"\n"
                "readlink /proc/self/fd/0 >> \"" + out.string() + "\"\n"
                "echo to-stdout\n");
    fs::create_directories(m_dir.path() / "elsewhere");
    m_context.currentDirectory = m_dir.path() / "elsewhere";
    // The line is split the Windows way: th\"ree keeps a literal quote, and the empty quotes give
    // an empty argument, which the script prints as [].
    auto status = run("\"" + (m_dir.path() / "show").string() + "\" one \"two words\" th\\\"ree \"\"");
    ASSERT_TRUE(status.ok()) << status.error().message;
    EXPECT_EQ(status->code, 0);
    // Standard input reads as /dev/null. The folder is the one in m_context at the time of the
    // run, not the fixture's default.
    EXPECT_EQ(readText(out), "[one]\n[two words]\n[th\"ree]\n[]\n" + fs::canonical(m_dir.path() / "elsewhere").string() +
                                 "\n/dev/null\n");
}

TEST_F(ChildProcessTest, WaitCallsBackUntilTheProgramEnds) {
    // The program ends only after the callback has run three times, so the
    // count proves the wait kept calling back while the program ran.
    fs::path go = m_dir.path() / "go";
    // The script polls every 10 ms for the go file, which the callback writes on its third call.
    writeScript(m_dir.path() / "waiter", "while [ ! -e \"" + go.string() + "\" ]; do sleep 0.01; done\nexit 3\n");
    int calls = 0;
    auto status = run("waiter", [&] {
        if (++calls == 3) dosdrive::test::writeTextFile(go);
    });
    ASSERT_TRUE(status.ok()) << status.error().message;
    EXPECT_EQ(status->code, 3);
    // At least three, since the callback may run again before the script notices the file.
    EXPECT_GE(calls, 3);
}

TEST_F(ChildProcessTest, PollSeesTheEndWithoutWaiting) {
    // Starts straight from a plan, skipping name resolution.
    LaunchPlan plan{"/bin/sh", {"sh", "-c", "exit 5"}, "/bin/sh", false};
    auto child = ChildProcess::start(plan, StartOptions{});
    ASSERT_TRUE(child.ok()) << child.error().message;
    auto status = child->wait({});
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status->code, 5);
    auto again = child->poll();  // the status stays after the wait
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE(again->has_value());
    EXPECT_EQ((*again)->code, 5);
}

TEST_F(ChildProcessTest, StartFailuresAreErrors) {
    // Three kinds of failure: an executable path that doesn't exist, a current folder that doesn't
    // exist, and a name that no folder holds.
    LaunchPlan missing{"/nonexistent/program", {"program"}, "/nonexistent/program", false};
    auto child = ChildProcess::start(missing, StartOptions{});
    ASSERT_FALSE(child.ok());
    EXPECT_NE(child.error().message.find("cannot start '/nonexistent/program'"), std::string::npos) << child.error().message;
    StartOptions badFolder;
    badFolder.currentDirectory = m_dir.path() / "no-such-folder";
    EXPECT_FALSE(ChildProcess::start(LaunchPlan{"/bin/true", {"true"}, "/bin/true", false}, badFolder).ok());
    EXPECT_FALSE(run("no-such-program").ok());
}

TEST_F(ChildProcessTest, WindowsProgramRunsThroughWine) {
    // Wine is optional; this one records how it was called.
    fs::path wineDir = m_dir.path() / "winebin";
    fs::path log = m_dir.path() / "wine.log";
    // The fake wine prints its arguments and exits 4, so the log shows how it was called and the
    // code shows the exit status passed through.
    writeScript(wineDir / "wine", "for a in \"$@\"; do echo \"[$a]\"; done > \"" + log.string() + "\"\nexit 4\n");
    dosdrive::test::writeTextFile(m_dir.path() / "SETUP.EXE", "MZ");
    m_context.searchPath = wineDir.string() + ":/bin";
    // "setup.exe" finds SETUP.EXE in another case; the file holds only "MZ" and has no execute
    // bit.
    auto status = run("setup.exe /s \"C:\\My Dir\"");
    ASSERT_TRUE(status.ok()) << status.error().message;
    EXPECT_EQ(status->code, 4);
    // Wine receives the program's host path. This context sets no drive map, unlike the resolve
    // tests, where Wine gets a C: path.
    EXPECT_EQ(readText(log), "[" + (m_dir.path() / "SETUP.EXE").string() + "]\n[/s]\n[C:\\My Dir]\n");
}

}  // namespace
}  // namespace kelvra::process
