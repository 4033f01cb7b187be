// Ludex's start-up step from end to end on a temporary KELVRA_HOME: which
// message it shows, or that it shows none when the shortcut is there, and
// that it always ends with exit code 0. DOSBox is kept off the search path,
// so a present shortcut cannot start: Ludex says which package to install.
#include "ludex/launcher_app.h"

#include <gtest/gtest.h>

#include "ludex/messages.h"
#include "tests/common/dosdrive/temp_home.h"
#include "tests/ludex/box_answerer.h"
#include "tests/ludex/pif_builder.h"

namespace kelvra::ludex {
namespace {

namespace fs = std::filesystem;

// What lies at the shortcut's path: nothing, a well-formed file, bytes that do not parse, or a
// folder under that name.
enum class Shortcut { kNone, kPif, kGarbage, kFolder };
// The NoDosbox kinds expect the package hint, which appears when the shortcut parses but DOSBox
// cannot be found.
enum class Expect { kNoBox, kEnglish, kGerman, kNoDosboxEnglish, kNoDosboxGerman };

struct LaunchCase {
    const char* name;
    const char* commandLine;
    Shortcut shortcut;
    Expect expect;
};

// Members are built in declaration order, so m_home exists before the two ScopedEnv members read
// its path; each test gets its own KELVRA_HOME and a PATH without dosbox.
class LauncherAppTest : public ::testing::TestWithParam<LaunchCase> {
protected:
    void placeShortcut(Shortcut kind) {
        // Spelled unlike "C:\WINDOWS\DESKTOP\vornak.pif" to go through the name matching.
        fs::path path = m_home.path() / "drive_c" / "Windows" / "Desktop" / "VORNAK.PIF";
        // Built for every kind, but written only for kPif.
        auto pif = test::makePif({});
        switch (kind) {
        case Shortcut::kNone: break;
        case Shortcut::kPif: dosdrive::test::writeTextFile(path, std::string(pif.begin(), pif.end())); break;
        case Shortcut::kGarbage: dosdrive::test::writeTextFile(path, "not a shortcut"); break;
        // A folder at the shortcut's name gets the same English message as no shortcut at all, as
        // the FolderIsNoShortcut row expects.
        case Shortcut::kFolder: fs::create_directories(path); break;
        }
    }

    dosdrive::test::TempDir m_home;
    dosdrive::test::ScopedEnv m_kelvraHome{"KELVRA_HOME", m_home.path().string()};
    // The folder on PATH is never created, so no dosbox can be found there.
    dosdrive::test::ScopedEnv m_path{"PATH", (m_home.path() / "no-dosbox-here").string()};
};

TEST_P(LauncherAppTest, ShowsTheRightMessageAndEndsWithZero) {
    const auto& c = GetParam();
    placeShortcut(c.shortcut);
    test::BoxAnswerer answerer;
    CLauncherApp app;
    // start must return 0 in every row: when a box was shown, when the launch failed, and when
    // nothing was shown.
    EXPECT_EQ(app.start(c.commandLine, "ludex"), 0);

    if (c.expect == Expect::kNoBox) {
        // The streamed text is built only when the check fails, that is, when the list has an
        // entry; it then shows which box appeared.
        EXPECT_TRUE(answerer.seen().empty()) << answerer.seen().front().text.toStdString();
        return;
    }
    ASSERT_EQ(answerer.seen().size(), 1u);
    bool german = c.expect == Expect::kGerman || c.expect == Expect::kNoDosboxGerman;
    bool noDosbox = c.expect == Expect::kNoDosboxEnglish || c.expect == Expect::kNoDosboxGerman;
    Language language = german ? Language::kGerman : Language::kEnglish;
    // The result of dosboxMissingText is wrapped in std::string for the comparison with the box
    // text.
    std::string expected = noDosbox ? std::string(dosboxMissingText(language)) : messageText(language);
    EXPECT_EQ(answerer.seen().front().text.toStdString(), expected);
    EXPECT_EQ(answerer.seen().front().caption, "ludex");
    EXPECT_EQ(answerer.seen().front().buttons, QStringList{"OK"});
}

// The rows fix the language rule ("/x GERMANY" counts as German) and the quiet path: an unreadable
// shortcut shows no box and still ends with 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherAppTest,
    ::testing::Values(LaunchCase{"NoShortcutEnglish", "", Shortcut::kNone, Expect::kEnglish},
                      LaunchCase{"NoShortcutGerman", "german", Shortcut::kNone, Expect::kGerman},
                      LaunchCase{"NoShortcutGermany", "/x GERMANY", Shortcut::kNone, Expect::kGerman},
                      LaunchCase{"FolderIsNoShortcut", "", Shortcut::kFolder, Expect::kEnglish},
                      LaunchCase{"ShortcutWithoutDosboxNamesThePackage", "", Shortcut::kPif, Expect::kNoDosboxEnglish},
                      LaunchCase{"ShortcutWithoutDosboxGerman", "german", Shortcut::kPif, Expect::kNoDosboxGerman},
                      LaunchCase{"UnreadableShortcutIsQuiet", "", Shortcut::kGarbage, Expect::kNoBox}),
    [](const auto& row) { return std::string(row.param.name); });

// A fresh KELVRA_HOME has no shortcut, so exactly one box appears, and its caption keeps the
// capital letters of the title.
TEST(LauncherAppTitle, BoxCaptionIsTheTitleGiven) {
    dosdrive::test::TempDir home;
    dosdrive::test::ScopedEnv kelvraHome("KELVRA_HOME", home.path().string());
    test::BoxAnswerer answerer;
    CLauncherApp app;
    EXPECT_EQ(app.start("", "LUDEX"), 0);
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen().front().caption, "LUDEX");
}

}  // namespace
}  // namespace kelvra::ludex
