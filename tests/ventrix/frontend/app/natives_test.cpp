// Scripts and the transcripts the real `ventrix` prints for them headless:
// every system routine, the string, script, registry and file types, and
// the `system` object, each case one script in a fresh disc and home.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ventrix/frontend/app/ventrix_sandbox.h"

namespace kelvra::ventrix::frontend::app::test {
namespace {

// One whole-program case. The name becomes the test's name through the generator below, the script
// is written to main.cfg and run, and the transcript must equal everything the program prints on
// standard output, byte for byte.
struct NativeCase {
    // Must be unique among the cases and hold only letters, digits and underscores, since
    // GoogleTest uses it as the parameter name.
    const char* name;
    // Script source as it lands in main.cfg. In the script language a slash escapes, so "/n" is a
    // newline, while backslashes stay literal, as in "C:\GAMES\X\keep.txt".
    const char* script;
    // Each box prints "[box] caption", a newline, then its text ending in exactly one newline.
    // Each exec prints "[exec] command" first, whether or not the command then runs.
    const char* transcript;
    // Extra flags placed after the disc option and before the script name. An example is
    // --allow-exec, which the exec cases need for the command to actually run.
    std::vector<std::string> options = {};
    // "NAME=value" entries added after the sandbox's cleared locale variables. So
    // "LANG=de_CH.UTF-8" replaces the emptied LANG, and the language case sees a Swiss German
    // locale. An empty value unsets the variable instead.
    std::vector<std::string> env = {};
};

// Scripts report through message boxes: "[box] <caption>" then the text.
const NativeCase kNativeCases[] = {
    {"MessageShowsCaptionThenText", R"(message("Hello", "Greeting");)", "[box] Greeting\nHello\n"},
    {"MessageEndingInNewlineGetsNoSecond", R"(message("Two/nlines/n", "C");)", "[box] C\nTwo\nlines\n"},
    {"ExitStopsTheTopLevelScript", R"(message("1", "a"); exit(); message("2", "b");)", "[box] a\n1\n"},
    {"ExitInsideScriptRunStopsOnlyThatRun",
     R"(object script sc; sc.value = { message("in", "a"); exit(); message("no", "b"); };
        sc:run(); message("after", "c");)",
     "[box] a\nin\n[box] c\nafter\n"},
    {"ConcatAppendsEveryPiece",
     R"(object string s; s.value = "ab"; s:concat("c", "d"); s:concat(s.value); message(s.value, "r");)",
     "[box] r\nabcdabcd\n"},
    {"SearchFindsOffsetsAndMisses",
     R"(object string s; s.value = "hello";
        if (s:search("llo") == 2) { message("found", "1"); }
        if (s:search("z") == -1) { message("missing", "2"); }
        if (s:search("") == 0) { message("empty", "3"); }
        if (s:search("L") == -1) { message("case", "4"); })",
     "[box] 1\nfound\n[box] 2\nmissing\n[box] 3\nempty\n[box] 4\ncase\n"},
    {"ExpandReplacesKnownMarkersDropsOthersKeepsStrayPercent",
     R"(object string s; s.value = "[%1|%3|%a|%0|%%1|%"; s:expand("X"); message(s.value, "r");)",
     "[box] r\n[X||%a|%0|%X|%\n"},
    {"ExpandCutsAt259Characters",
     R"(object string s; s.value = "%1%1%1"; s:expand("0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789");
        s:concat("!"); if (s:search("!") == 259) { message("cut", "r"); })",
     "[box] r\ncut\n"},
    {"VersionPresentsWindows95", R"(message(system:version(), "v");)", "[box] v\nWin95 Version 4.0 Build 950\n"},
    {"ConstantsHaveTheirValues",
     R"(if (#MAJOR_VERSION == 2) { if (#MINOR_VERSION == 19) { message($VERSION, "v"); } }
        if (#ERROR == 0 - 1) { message("error", "e"); })",
     "[box] v\nVentrix Version 2.19\n[box] e\nerror\n"},
    {"GetDirAtDriveRootHasOneBackslash",
     R"(object string s; if (set_dir("C:\") == 1) { get_dir(s); message(s.value, "d"); })", "[box] d\nC:\\\n"},
    {"GetDirInsideDriveC",
     R"(object string s; object file f; f:create("C:\GAMES\X\keep.txt"); f:close();
        set_dir("c:\games\x"); get_dir(s); message(s.value, "d");)",
     "[box] d\nC:\\GAMES\\X\\\n"},
    {"SetDirToMissingFolderFails",
     R"(if (set_dir("C:\NOT\THERE") == 0) { message("failed", "d"); })", "[box] d\nfailed\n"},
    {"GetWinDirIsWindowsOnDriveC", R"(object string s; get_win_dir(s); message(s.value, "w");)",
     "[box] w\nC:\\WINDOWS\\\n"},
    {"ColorDepthOfATrueColourDesktop", R"(if (color_depth() == 32) { message("32", "c"); })", "[box] c\n32\n"},
    {"LanguageFromSwissGermanLocale", R"(if (language() == #GERMAN) { message("de", "l"); })", "[box] l\nde\n",
     {}, {"LANG=de_CH.UTF-8"}},
    {"LanguageOfPlainCLocaleIsEnglish", R"(if (language() == #ENGLISH) { message("en", "l"); })",
     "[box] l\nen\n"},
    {"ExecPrintsAndDoesNotRunWithoutPermission",
     R"(object file f; exec("touch made.txt", #MIN);
        if (f:open("made.txt") == 0) { message("not run", "x"); })",
     "[exec] touch made.txt\n[box] x\nnot run\n"},
    {"ExecRunsWithPermissionAndWaits",
     R"(object file f; exec("touch made.txt");
        if (f:open("made.txt") == 1) { message("ran", "x"); })",
     "[exec] touch made.txt\n[box] x\nran\n", {"--allow-exec"}},
    {"ExecOfMissingProgramContinues",
     R"(exec("no-such-program-anywhere"); message("continued", "x");)",
     "[exec] no-such-program-anywhere\n[box] x\ncontinued\n", {"--allow-exec"}},
    {"PlayRunsTheAppPathsDefaultValue",
     R"(object registry r; system.install_key = "Demo";
        r:create("SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\Demo"); r:set_string("", "game.exe -x");
        play();)",
     "[exec] game.exe -x\n"},
    {"RemoveRunsTheUninstallStringUpTo80Bytes",
     R"(object registry r; system.install_key = "Demo";
        r:create("SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Demo");
        r:set_string("UnInstallString", "1234567890123456789012345678901234567890123456789012345678901234567890123456789");
        remove();
        r:set_string("UnInstallString", "12345678901234567890123456789012345678901234567890123456789012345678901234567890");
        remove(); message("done", "x");)",
     "[exec] 1234567890123456789012345678901234567890123456789012345678901234567890123456789\n[box] x\ndone\n"},
    {"PlayWithoutKeyDoesNothing", R"(system.install_key = "Nothing"; play(); message("done", "x");)",
     "[box] x\ndone\n"},
    {"RemoveKeysCountsOnlyDeletedKeys",
     R"(object registry r; r:create("SOFTWARE\Gone"); r:close();
        if (remove_keys("SOFTWARE\Gone", "SOFTWARE\Never") == 1) { message("one", "k"); }
        if (r:open("software\gone") == 0) { message("deleted", "k"); })",
     "[box] k\none\n[box] k\ndeleted\n"},
    {"RemoveKeysOfAnEmptyNameDeletesNothingAndDoesNotCount",
     R"(object registry r; object string empty; r:create("SOFTWARE\Keep"); r:close();
        if (remove_keys("", empty.value, "SOFTWARE\Keep\Missing") == 0) { message("none", "k"); }
        if (r:open("SOFTWARE\Keep") == 1) { message("kept", "k"); })",
     "[box] k\nnone\n[box] k\nkept\n"},
    {"PlayAndRemoveWithEmptyInstallKeyRunNothing",
     R"(object registry r; system.install_key = "";
        r:create("SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths"); r:set_string("", "parent.exe");
        r:create("SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall"); r:set_string("UnInstallString", "un.exe");
        play(); remove(); message("done", "x");)",
     "[box] x\ndone\n"},
    {"RegistryValuesRoundTripWithCaseInsensitiveKeys",
     R"(object registry r; object string s;
        r:create("SOFTWARE\Kelvra\Test"); r:set_string("Name", "Value"); r:set_number("Count", 0 - 7); r:close();
        r:open("software\KELVRA\test"); r:get_string("name", s);
        if (r:get_number("COUNT") == 0 - 7) { message(s.value, "n"); })",
     "[box] n\nValue\n"},
    {"GetStringOfADwordFailsAndKeepsTheString",
     R"(object registry r; object string s; s.value = "kept";
        r:create("SOFTWARE\T"); r:set_number("n", 5);
        if (r:get_string("n", s) == 0) { message(s.value, "g"); }
        if (r:get_number("missing") == 0) { message("zero", "g"); })",
     "[box] g\nkept\n[box] g\nzero\n"},
    {"ClosedRegistryObjectFailsEveryCall",
     R"(object registry r; object string s;
        if (r:set_string("a", "b") == 0) { if (r:get_string("a", s) == 0) { message("closed", "r"); } }
        if (r:open("SOFTWARE\Missing") == 0) { message("no key", "r"); })",
     "[box] r\nclosed\n[box] r\nno key\n"},
    {"FileCreateMakesMissingFoldersAndReadlineReadsBack",
     R"(object file f; object string s;
        f:create("C:\ONE\TWO\notes.txt"); f:writestr("first/n", "second"); f:close();
        f:open("C:\ONE\TWO\notes.txt");
        f:readline(s); message(s.value, "1");
        f:readline(s); message(s.value, "2");
        if (f:readline(s) == 1) { message(s.value, "3"); })",
     "[box] 1\nfirst\n[box] 2\nsecond\n[box] 3\nsecond\n"},
    {"FileOpenTwiceFailsAndClosedFileFails",
     R"(object file f; object string s; f:create("a.txt");
        if (f:create("b.txt") == 0) { message("busy", "f"); }
        f:close();
        if (f:writestr("x") == 0) { if (f:readline(s) == 0) { message("closed", "f"); } }
        if (f:open("missing.txt") == 0) { message("missing", "f"); })",
     "[box] f\nbusy\n[box] f\nclosed\n[box] f\nmissing\n"},
    {"ReadlineDropsCarriageReturnsAndSplitsLongLines",
     R"(object file f; object string s; f:open("dos.txt");
        f:readline(s); message(s.value, "1");
        f:readline(s); if (s:search("x") == 0) { message("127", "2"); })",
     "[box] 1\nline\n[box] 2\n127\n"},
    {"ReadlineTurnsCrLfIntoLfBeforeCountingCharacters",
     R"(object file f; object string s; f:open("crlf126.txt");
        f:readline(s); if (s:search("/n") == 126) { message("whole", "1"); }
        f:readline(s); message(s.value, "2");)",
     "[box] 1\nwhole\n[box] 2\nnext\n"},
    {"OpenOfAFolderFails",
     R"(object file f; object string s; f:create("C:\FOLDER\inside.txt"); f:close();
        if (f:open("C:\FOLDER") == 0) { message("refused", "f"); }
        if (f:readline(s) == 0) { message("still closed", "f"); })",
     "[box] f\nrefused\n[box] f\nstill closed\n"},
    // Text handed out as a value stays readable after its object has moved
    // on to a bigger buffer (the sanitizer build catches a read of freed text).
    {"TextKeptFromAStringSurvivesItsGrowth",
     R"(object string s; object string t; object string u; object file f;
        s:concat("ab"); t.value = s.value;
        s:concat("cdefghijklmnopqrstuvwxyz0123456789"); u.value = s.value;
        s.value = "%1%1"; s:expand("longer than everything before it");
        f:open("dos.txt"); f:readline(s);
        message(t.value, "t"); message(u.value, "u"); message(s.value, "s");)",
     "[box] t\nab\n[box] u\nabcdefghijklmnopqrstuvwxyz0123456789\n[box] s\nline\n"},
    {"AScriptThatRunsItselfStopsAtTheNestingLimit",
     R"(object script sc; object number n;
        sc.value = { n.value = n.value + 1; sc:run(); };
        sc:run(); if (n.value == 63) { message("63 below the top", "depth"); } message("after", "x");)",
     "[box] depth\n63 below the top\n[box] x\nafter\n"},
    {"ScriptReadCompilesAndRunsAFile",
     R"(object script sc; sc:read("sub.cfg"); sc:run(); sc:run();)",
     "[box] sub\nran\n[box] sub\nran\n"},
    {"ScriptReadOfMissingOrFaultyScriptIsNull",
     R"(object script sc; sc:read("sub.cfg"); sc:read("missing.cfg"); sc:run();
        sc:read("bad.cfg"); sc:run(); message("end", "e");)",
     "[box] e\nend\n"},
    {"AddArchivesSearchesTheNewArchive",
     R"(object script sc; add_archives("extra.tre"); sc:read("packed.cfg"); sc:run();)",
     "[box] packed\nfrom the archive\n"},
    {"NumberObjectsHoldNumbers",
     R"(object number n; n.value = 40; n.value = n.value + 2; if (n.value == 42) { message("42", "n"); })",
     "[box] n\n42\n"},
};

// Parameterised over kNativeCases. It holds no state; each test builds its own sandbox.
class NativeTranscripts : public ::testing::TestWithParam<NativeCase> {};

TEST_P(NativeTranscripts, PrintsExpectedTranscript) {
    const NativeCase& c = GetParam();
    // A fresh temporary root per case, removed when the test ends. Whatever one script creates,
    // such as made.txt in the work folder, can therefore never satisfy another case's open.
    VentrixSandbox sandbox;
    // The case's script, the only file named on the command line.
    sandbox.write("main.cfg", c.script);
    // Every case gets the same fixture files whether it reads them or not. sub.cfg prints one box
    // per run, so one read followed by two runs gives two boxes.
    sandbox.write("sub.cfg", R"(message("ran", "sub");)");
    // An unbalanced call, so sc:read("bad.cfg") leaves the object with no script and the run after
    // it prints nothing.
    sandbox.write("bad.cfg", "message(;");
    // A CRLF line, then 127 'x' followed by "yz" and a newline. The first readline must return
    // "line" without its carriage return, and the next must start with 'x'.
    sandbox.write("dos.txt", "line\r\n" + std::string(127, 'x') + "yz\n");
    // 126 'a' then CRLF. The case finds the newline at offset 126, showing the pair became one LF
    // before characters were counted; the next read gives "next".
    sandbox.write("crlf126.txt", std::string(126, 'a') + "\r\nnext\r\n");
    // Written, packed into extra.tre as member packed.cfg, then deleted. archive reads the file
    // from the work folder, so the delete must come after it. Afterwards only add_archives can let
    // sc:read find the script.
    sandbox.write("packed.cfg", R"(message("from the archive", "packed");)");
    // Builds the archive by running arcbuild. A failure throws from the sandbox, ending this case
    // before ventrix runs.
    sandbox.archive("extra.tre", {{"packed.cfg", "packed.cfg"}});
    std::filesystem::remove(sandbox.work() / "packed.cfg");

    // The work folder is the disc. The script name goes last, after the per-case options.
    std::vector<std::string> args{"--headless", "--disc", sandbox.work().string()};
    // Empty for most cases, leaving only the headless flag, the disc and the script.
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("main.cfg");
    // Runs the real program in the work folder with the case's extra environment.
    const RunResult result = sandbox.run(args, c.env);
    // Compared whole, so a missing, extra or reordered box fails. Cases that expect nothing from a
    // step show it by absence, as in PlayWithoutKeyDoesNothing.
    EXPECT_EQ(result.out, c.transcript);
    // Every case must also end with status 0. That includes those that call exit(), hit the
    // nesting limit or exec a program that does not exist.
    EXPECT_EQ(result.exitCode, 0);
}

// Names each instance after its case, giving for example
// Ventrix/NativeTranscripts.PrintsExpectedTranscript/NumberObjectsHoldNumbers.
INSTANTIATE_TEST_SUITE_P(Ventrix, NativeTranscripts, ::testing::ValuesIn(kNativeCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace kelvra::ventrix::frontend::app::test
