// The start-up of the real `ventrix`: the original command-line tokens, the
// default archive, where scripts are found (file before archive), the boxes
// of a failed load, `--check` and our own options' errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ventrix/frontend/app/ventrix_sandbox.h"
#include "ventrix/frontend/app/options.h"
#include "ventrix/frontend/app/startup.h"

namespace kelvra::ventrix::frontend::app::test {
namespace {

// Asking for help shows the usage text in a box captioned "About Ventrix...".
const std::string kUsageTranscript = std::string("[box] About Ventrix...\n") + kUsageText;

// Formats one message box the way the headless run prints it. For example, box("s", "b") gives
// "[box] s\nb\n".
std::string box(const std::string& caption, const std::string& text) {
    return "[box] " + caption + "\n" + text + "\n";
}

// A disc folder "disc" below the work folder, with scripts that say who they are.
class StartupTest : public ::testing::Test {
protected:
    // Each script shows a box naming where it came from, so the transcript tells which copy was
    // loaded. The members folder holds only the sources packed into the three archives, under the
    // member names on the left. shared.cfg is packed twice with different text to show which
    // archive is searched first.
    void SetUp() override {
        sandbox.write("disc/ventrix.cfg", R"(message("disc default", "s");)");
        sandbox.write("disc/b.scr", R"(message("disc b", "s");)");
        sandbox.write("a.scr", R"(message("a", "s");)");
        sandbox.write("b.scr", R"(message("b", "s");)");
        sandbox.write("where.scr", R"(object string s; get_dir(s); message(s.value, "dir");)");
        sandbox.write("members/ventrix.cfg", R"(message("archive default", "s");)");
        sandbox.write("members/one.cfg", R"(message("one", "s");)");
        sandbox.write("members/shared1.cfg", R"(message("shared from intro", "s");)");
        sandbox.write("members/shared2.cfg", R"(message("shared from ventrix.tre", "s");)");
        sandbox.write("members/a.scr", R"(message("a from archive", "s");)");
        sandbox.archive("intro.tre", {{"ventrix.cfg", "members/ventrix.cfg"}, {"shared.cfg", "members/shared1.cfg"}});
        sandbox.archive("music.dat", {{"one.cfg", "members/one.cfg"}, {"a.scr", "members/a.scr"}});
        // With --disc, the default archive is looked for in the disc folder.
        sandbox.archive("disc/VENTRIX.TRE", {{"shared.cfg", "members/shared2.cfg"}, {"only.cfg", "members/one.cfg"}});
    }

    // Every run is headless and points --disc at the fixture's disc folder. Tests that need other
    // options call sandbox.run directly.
    RunResult run(std::vector<std::string> args) {
        std::vector<std::string> all{"--headless", "--disc", (sandbox.work() / "disc").string()};
        all.insert(all.end(), args.begin(), args.end());
        return sandbox.run(all);
    }

    VentrixSandbox sandbox;
};

struct StartupCase {
    const char* name;
    std::vector<std::string> args;
    std::string transcript;
};

const std::string kLoadFailed = box("Ouch!", "Failed to load script file");

// Each case gives the original tokens after the fixed options and the whole expected output. For
// example, with "+d", "a.scr", "b.scr" only the last script name counts, and b.scr is found in the
// starting folder because +d keeps it current. With "-d" after "+d", the disc folder's b.scr is
// found instead.
const StartupCase kStartupCases[] = {
    {"NoArgumentsLoadsDefaultFromDiscFolder", {}, box("s", "disc default")},
    {"HelpShowsUsageBox", {"-h"}, kUsageTranscript},
    {"HelpAnywhereIgnoresLaterTokens", {"a.scr", "-help", "+d", "b.scr"}, kUsageTranscript},
    {"LastScriptNameWins", {"+d", "a.scr", "b.scr"}, box("s", "b")},
    {"TreTokenIsAnArchiveAndDefaultScriptStillLoads", {"intro.tre", "+d"}, box("s", "archive default")},
    {"TreExtensionIgnoresCase", {"INTRO.Tre", "+d"}, box("s", "archive default")},
    {"PlusAAddsAnyFileAsArchive", {"+amusic.dat", "+d", "one.cfg"}, box("s", "one")},
    {"FileWinsOverArchiveMember", {"+amusic.dat", "+d", "a.scr"}, box("s", "a")},
    {"DebugOffAgainMovesToDiscFolder", {"+d", "-d", "b.scr"}, box("s", "disc b")},
    {"DebugModeStaysInStartingFolder", {"+d", "b.scr"}, box("s", "b")},
    {"OtherPlusAndMinusTokensAreIgnored", {"+x", "-q", "+d", "a.scr"}, box("s", "a")},
    {"CommandLineArchivesComeBeforeVentrixTre", {"+aintro.tre", "+d", "shared.cfg"}, box("s", "shared from intro")},
    {"DefaultArchiveServesWhatOthersLack", {"+aintro.tre", "+d", "only.cfg"}, box("s", "one")},
    {"VentrixTreOfTheDiscIsSearchedInAnyCase", {"+d", "only.cfg"}, box("s", "one")},
    {"MissingScriptShowsEmptyDiagnosticsThenOuch", {"+d", "missing.cfg"},
     "[box] Parser Errors and Warnings\n\n" + kLoadFailed},
    {"EmptyArchiveNameIsHarmless", {"+a", "+d", "a.scr"}, box("s", "a")},
};

class StartupTable : public StartupTest, public ::testing::WithParamInterface<StartupCase> {};

// Every case, including a failed load, must end with exit code 0.
TEST_P(StartupTable, PrintsExpectedTranscript) {
    const RunResult result = run(GetParam().args);
    EXPECT_EQ(result.out, GetParam().transcript);
    EXPECT_EQ(result.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Ventrix, StartupTable, ::testing::ValuesIn(kStartupCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Without +d the disc folder is current and reported as D:\. With +d the work folder is reported
// as Z: followed by its canonical path with backslashes.
TEST_F(StartupTest, WithoutDebugModeTheDiscFolderBecomesCurrentAsTheCdDrive) {
    sandbox.write("disc/where.scr", R"(object string s; get_dir(s); message(s.value, "dir");)");
    EXPECT_EQ(run({"where.scr"}).out, box("dir", "D:\\"));
    // A second start reuses the letter; the debug-mode folder outside the disc has its Z: name.
    EXPECT_EQ(run({"where.scr"}).out, box("dir", "D:\\"));
    std::string work = "Z:" + std::filesystem::canonical(sandbox.work()).string();
    for (char& c : work) {
        if (c == '/') c = '\\';
    }
    EXPECT_EQ(run({"+d", "where.scr"}).out, box("dir", work + "\\"));
}

// A compile error fills the diagnostics box with its message, then the load-failed box follows,
// and the exit code is still 0.
TEST_F(StartupTest, CompileErrorsShowDiagnosticsThenOuch) {
    sandbox.write("bad.scr", "message(\"x\");\n");
    const RunResult result = run({"+d", "bad.scr"});
    EXPECT_EQ(result.out, "[box] Parser Errors and Warnings\n"
                          "Error:\"Invalid number of arguments\", line 1:\"\", near \")\".\n" +
                              kLoadFailed);
    EXPECT_EQ(result.exitCode, 0);
}

// With --check only the compile log is printed, with no boxes. The exit code is 1 for a compile
// error or a missing script and 0 otherwise, including for a script found only in an archive.
TEST_F(StartupTest, CheckPrintsTheLogAndExitsByTheCompile) {
    sandbox.write("bad.scr", "message(\"x\");\n");
    const RunResult bad = run({"--check", "+d", "bad.scr"});
    EXPECT_EQ(bad.out, "Error:\"Invalid number of arguments\", line 1:\"\", near \")\".\n");
    EXPECT_EQ(bad.exitCode, 1);

    const RunResult good = run({"--check", "+d", "a.scr"});
    EXPECT_EQ(good.out, "");
    EXPECT_EQ(good.exitCode, 0);

    const RunResult fromArchive = run({"--check", "+d", "+amusic.dat", "one.cfg"});
    EXPECT_EQ(fromArchive.out, "");
    EXPECT_EQ(fromArchive.exitCode, 0);

    const RunResult missing = run({"--check", "+d", "missing.cfg"});
    EXPECT_EQ(missing.exitCode, 1);
}

// A trailing --answer with no value is rejected before any script runs: nothing is printed and the
// exit code is 2.
TEST_F(StartupTest, AnswerWithoutValueIsAnError) {
    const RunResult result = run({"a.scr", "--answer"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.exitCode, 2);
}

// The registry persists between runs of one sandbox. A key written by a script can be exported, a
// REGEDIT4 file can be imported and read back by a later script, and importing a missing file
// fails.
TEST_F(StartupTest, RegistryExportAndImportPassThrough) {
    sandbox.write("set.scr", R"(object registry r; r:create("SOFTWARE\Kelvra\X"); r:set_number("n", 3);)");
    ASSERT_EQ(run({"+d", "set.scr"}).exitCode, 0);
    const auto regFile = (sandbox.work() / "out.reg").string();
    ASSERT_EQ(sandbox.run({"--reg-export", regFile}).exitCode, 0);
    sandbox.write("in.reg", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvra\\Y]\n\"t\"=\"imported\"\n");
    ASSERT_EQ(sandbox.run({"--reg-import", (sandbox.work() / "in.reg").string()}).exitCode, 0);
    sandbox.write("get.scr", R"(object registry r; object string s; r:open("SOFTWARE\Kelvra\Y"); r:get_string("t", s);
        message(s.value, "r");)");
    EXPECT_EQ(run({"+d", "get.scr"}).out, box("r", "imported"));
    EXPECT_NE(sandbox.run({"--reg-import", (sandbox.work() / "missing.reg").string()}).exitCode, 0);
}

struct TokenCase {
    const char* token;
    TokenKind kind;
};

// The examples show the archive check isn't just the last four characters: "x.trees" and "a.b.tre"
// count as archives, while "dir.tre\\x.cfg" and a bare "tre" are scripts. "+d" is debug mode only
// when exact, whereas any token starting "-h" or "-d" counts.
TEST(TokenReading, EachTokenIsReadByItsFirstCharacters) {
    const TokenCase cases[] = {
        {"-h", TokenKind::kHelp},           {"-hx", TokenKind::kHelp},
        {"-d", TokenKind::kDebugOff},       {"-dx", TokenKind::kDebugOff},
        {"-x", TokenKind::kIgnored},        {"+d", TokenKind::kDebugOn},
        {"+dx", TokenKind::kIgnored},       {"+a", TokenKind::kArchiveOption},
        {"+afoo.dat", TokenKind::kArchiveOption}, {"+q", TokenKind::kIgnored},
        {"intro.tre", TokenKind::kArchive}, {"INTRO.Tre", TokenKind::kArchive},
        {"x.trees", TokenKind::kArchive},   {"dir.tre\\x.cfg", TokenKind::kScript},
        {"a.scr", TokenKind::kScript},      {"tre", TokenKind::kScript},
        {"a.b.tre", TokenKind::kArchive},   {"http://h/x.tre", TokenKind::kArchive},
    };
    for (const auto& c : cases) EXPECT_EQ(classifyToken(c.token), c.kind) << c.token;
}

TEST(TokenReading, OurOptionsAreTakenOutBeforeTheOriginalTokens) {
    // --answer always takes the next token as its value, even "-h" or an empty string. The
    // program's own options are removed and the remaining original tokens keep their order.
    auto options = parseProgramOptions({"--answer", "-h", "+d", "--headless", "--answer", "", "x.cfg", "--check"});
    ASSERT_TRUE(options.ok());
    EXPECT_EQ(options->answers, (std::vector<std::string>{"-h", ""}));
    EXPECT_EQ(options->tokens, (std::vector<std::string>{"+d", "x.cfg"}));
    EXPECT_TRUE(options->headless);
    EXPECT_TRUE(options->check);
}

}  // namespace
}  // namespace kelvra::ventrix::frontend::app::test
