// The disc's own job with the real programs: a disc whose script installs a
// Windows game with its installer under the real Wine, plays it through App
// Paths, uninstalls it through UnInstallString and cleans up with
// remove_keys, checking files and the registry store after every step; and,
// without Wine, the box that names the packages and the suite's own
// programs started natively by their Windows names.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>

#include "common/registry/store.h"
#include "common/wine/software_tree.h"
#include "tests/ventrix/frontend/app/ventrix_sandbox.h"

namespace kelvra::ventrix::frontend::app::test {
namespace {

namespace fs = std::filesystem;

// A box's transcript: the text gets a newline unless it ends with one.
std::string box(const std::string& caption, const std::string& text) {
    return "[box] " + caption + "\n" + text + (text.ends_with('\n') ? "" : "\n");
}

// Wine never touches the real home, shows nothing and says nothing.
std::vector<std::string> quietWine(const VentrixSandbox& sandbox) {
    return {"HOME=" + sandbox.root().string(), "DISPLAY=", "WAYLAND_DISPLAY=", "WINEDEBUG=-all"};
}

TEST(WineDisc, WithoutWineABoxNamesThePackagesAndSuiteProgramsStillRunNatively) {
    VentrixSandbox sandbox;
    sandbox.write("disc/SETUP.EXE", "MZ");
    sandbox.write("disc/SUB/ventrix.cfg", R"(object file f; f:create("C:\FROMSUB.TXT"); f:writestr("sub"); f:close();)");
    sandbox.write("disc/ventrix.cfg", R"(object file f;
        exec("SETUP.EXE C:\KTEST"); message("continued", "x");
        exec("D:\Ventrix.exe --headless --disc D:\SUB");
        if (f:open("C:\FROMSUB.TXT") == 1) { message("ran natively", "ventrix"); })");
    auto env = quietWine(sandbox);
    env.push_back("PATH=" + (sandbox.root() / "no-wine-here").string());
    const RunResult result = sandbox.run({"--headless", "--allow-exec", "--disc", (sandbox.work() / "disc").string()}, env);
    EXPECT_EQ(result.out, "[exec] SETUP.EXE C:\\KTEST\n" +
                              box("Ventrix", "\"SETUP.EXE C:\\KTEST\" is a Windows program, and Wine, which runs "
                                             "Windows programs, is not installed.\nInstall the packages wine and "
                                             "wine64 (for example: apt install wine wine64).") +
                              box("x", "continued") + "[exec] D:\\Ventrix.exe --headless --disc D:\\SUB\n" +
                              box("ventrix", "ran natively"));
}

#ifdef KELVRA_WINE_PROGRAMS
// The disc script: each step, then what the files and the registry hold.
const char* const kDiscScript = R"(object registry r; object string s; object file f;
system.install_key = "KelvraTest";
exec("SETUP.EXE C:\KTEST");
if (r:open("SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\KelvraTest") == 1) { r:get_string("", s); message(s.value, "app path"); }
if (r:open("SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\KelvraTest") == 1) { r:get_string("UnInstallString", s); message(s.value, "uninstall"); }
if (r:open("SOFTWARE\Kelvra Test") == 1) { if (r:get_number("Level") == 7) { message("level 7", "settings"); } }
if (f:open("C:\KTEST\GAME.EXE") == 1) { f:close(); message("installed", "file"); }
play();
if (f:open("C:\KTEST\PLAYED.TXT") == 1) { f:readline(s); message(s.value, "played"); f:readline(s); message(s.value, "played"); f:close(); }
remove();
if (r:open("SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\KelvraTest") == 0) { message("gone", "app path"); }
if (r:open("SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\KelvraTest") == 0) { message("gone", "uninstall"); }
if (f:open("C:\KTEST\GAME.EXE") == 0) { message("gone", "file"); }
if (remove_keys("SOFTWARE\Kelvra Test") == 1) { message("removed", "settings"); }
exec("GAME.EXE");
if (f:open("PLAYED.TXT") == 1) { f:readline(s); f:readline(s); message(s.value, "after"); f:close(); }
)";

TEST(WineDisc, InstallsPlaysAndUninstallsUnderWineWithOneRegistry) {
    VentrixSandbox sandbox;
    fs::create_directories(sandbox.work() / "disc");
    for (const char* name : {"SETUP.EXE", "GAME.EXE", "UNINST.EXE"})
        fs::copy_file(fs::path(KELVRA_WINE_PROGRAMS) / name, sandbox.work() / "disc" / name,
                      fs::copy_options::none);
    sandbox.write("disc/ventrix.cfg", kDiscScript);
    const auto started = std::chrono::steady_clock::now();
    const RunResult result =
        sandbox.run({"--headless", "--allow-exec", "--disc", (sandbox.work() / "disc").string()}, quietWine(sandbox));
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("install, play, uninstall and check under Wine (prefix created too): %.1f s\n", seconds);
    EXPECT_EQ(result.out, "[exec] SETUP.EXE C:\\KTEST\n" + box("app path", "C:\\KTEST\\GAME.EXE") +
                              box("uninstall", "D:\\UNINST.EXE C:\\KTEST") + box("settings", "level 7") +
                              box("file", "installed") + "[exec] C:\\KTEST\\GAME.EXE\n" +
                              box("played", "\"C:\\KTEST\\GAME.EXE\"\n") + box("played", "Level 7\n") +
                              "[exec] D:\\UNINST.EXE C:\\KTEST\n" + box("app path", "gone") +
                              box("uninstall", "gone") + box("file", "gone") + box("settings", "removed") +
                              "[exec] GAME.EXE\n" + box("after", "no settings\n"));
    EXPECT_FALSE(fs::exists(sandbox.home() / "drive_c" / "KTEST"));
    // The store holds nothing of the game and nothing of Wine's own: at most
    // the empty keys above where the installer wrote.
    const std::set<std::string> allowed{"SOFTWARE", "SOFTWARE\\MICROSOFT", "SOFTWARE\\MICROSOFT\\WINDOWS",
                                        "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION",
                                        "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\APP PATHS",
                                        "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL"};
    auto store = kelvra::registry::Store::open(sandbox.home() / "registry.db");
    ASSERT_TRUE(store.ok());
    for (auto root : {kelvra::registry::HKEY_LOCAL_MACHINE, kelvra::registry::HKEY_CURRENT_USER}) {
        auto tree = kelvra::wine::treeOfStore(**store, root);
        ASSERT_TRUE(tree.ok()) << tree.error().message;
        for (const auto& [folded, key] : *tree) {
            EXPECT_TRUE(key.values.empty()) << key.path;
            EXPECT_TRUE(allowed.count(folded)) << key.path;
        }
    }
}
#endif

}  // namespace
}  // namespace kelvra::ventrix::frontend::app::test
