// The ludex program started as a child process on a temporary KELVRA_HOME.
// With a shortcut and a program named dosbox on the search path, Ludex's
// process becomes that program with the expected arguments (the program
// here writes them down); with a shortcut that cannot start it ends at once with 0.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/common/dosdrive/temp_home.h"
#include "tests/ludex/pif_builder.h"

extern char** environ;

namespace kelvra::ludex {
namespace {

namespace fs = std::filesystem;

// Only guards against a hang (a box nobody answers); not a speed check.
constexpr auto kWatchdog = std::chrono::seconds(60);

class LudexProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto pif = test::makePif({"Vornak", "C:\\VORNAK\\VORNAK.EXE", "C:\\VORNAK", "/nosound"});
        dosdrive::test::writeTextFile(m_home.path() / "drive_c" / "WINDOWS" / "DESKTOP" / "vornak.pif",
                                       std::string(pif.begin(), pif.end()));
        dosdrive::test::writeTextFile(m_home.path() / "drive_c" / "VORNAK" / "VORNAK.EXE");
        fs::create_directories(bin());
    }

    fs::path bin() const { return m_home.path() / "bin"; }
    fs::path recorded() const { return m_home.path() / "dosbox-arguments.txt"; }

    void installRecordingDosbox() {
        fs::path dosbox = bin() / "dosbox";
        dosdrive::test::writeTextFile(
            dosbox, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + recorded().string() + "'\n");
        ::chmod(dosbox.c_str(), 0755);
    }

    // Runs ludex with the arguments; returns its wait status, or -1 after the watchdog.
    // extraEnv entries ("NAME=value") replace the test's defaults.
    int runLudex(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnv = {}) {
        std::vector<std::string> args{LUDEX_EXECUTABLE};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<std::string> env;
        for (const std::string& entry : extraEnv) env.push_back(entry);
        for (std::string entry : {"KELVRA_HOME=" + m_home.path().string(), "PATH=" + bin().string(),
                                  "HOME=" + m_home.path().string(), std::string("QT_QPA_PLATFORM=offscreen")}) {
            auto name = entry.substr(0, entry.find('=') + 1);
            bool overridden = false;
            for (const std::string& e : extraEnv) overridden = overridden || e.rfind(name, 0) == 0;
            if (!overridden) env.push_back(entry);
        }
        auto pointers = [](std::vector<std::string>& v) {
            std::vector<char*> p;
            for (auto& s : v) p.push_back(s.data());
            p.push_back(nullptr);
            return p;
        };
        auto argv = pointers(args);
        auto envp = pointers(env);
        pid_t pid = 0;
        if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
        auto deadline = std::chrono::steady_clock::now() + kWatchdog;
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status;
    }

    dosdrive::test::TempDir m_home;
};

TEST_F(LudexProgramTest, BecomesDosboxRunningTheShortcutsProgram) {
    installRecordingDosbox();
    int status = runLudex({"german"});
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(recorded());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string driveC = fs::canonical(m_home.path() / "drive_c").string();
    EXPECT_EQ(lines, (std::vector<std::string>{"-c", "mount c \"" + driveC + "\"", "-c", "C:", "-c", "cd \\VORNAK",
                                               "-c", "C:\\VORNAK\\VORNAK.EXE /nosound", "-c", "exit"}));
}

TEST_F(LudexProgramTest, EndsQuietlyWhenTheShortcutCannotStart) {
    // DOSBox is there, but the shortcut names a drive that is not.
    installRecordingDosbox();
    auto pif = test::makePif({"Vornak", "Q:\\VORNAK\\VORNAK.EXE", "Q:\\VORNAK", ""});
    dosdrive::test::writeTextFile(m_home.path() / "drive_c" / "WINDOWS" / "DESKTOP" / "vornak.pif",
                                   std::string(pif.begin(), pif.end()));
    int status = runLudex({});
    ASSERT_TRUE(WIFEXITED(status)) << "ludex did not end by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(recorded()));
}

#ifdef KELVRA_DOS_MARKER
// The real DOSBox, without a window (SDL's dummy video driver), runs the
// shortcut's DOS program, which leaves its marker in its folder.
TEST_F(LudexProgramTest, RunsTheShortcutsDosProgramInTheRealDosbox) {
    fs::path game = m_home.path() / "drive_c" / "VORNAK";
    fs::copy_file(KELVRA_DOS_MARKER, game / "VORNAK.COM");
    auto pif = test::makePif({"Vornak", "C:\\VORNAK\\VORNAK.COM", "C:\\VORNAK", ""});
    dosdrive::test::writeTextFile(m_home.path() / "drive_c" / "WINDOWS" / "DESKTOP" / "vornak.pif",
                                   std::string(pif.begin(), pif.end()));
    int status = runLudex({}, {"PATH=" + fs::path(KELVRA_DOSBOX).parent_path().string(), "SDL_VIDEODRIVER=dummy",
                               "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream marker(game / "MARKER.TXT", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(marker)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "DOS RAN\r\n");
}
#endif

}  // namespace
}  // namespace kelvra::ludex
