// The drive map on a real temporary KELVRA_HOME: setting up drive C:,
// DOS paths to host paths (with names in the wrong case) and back.
#include "common/dosdrive/drive_map.h"

#include <gtest/gtest.h>

#include "tests/common/dosdrive/temp_home.h"

namespace kelvra::dosdrive {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary home, and SetUp creates drive C: in it before the body runs.
// Tests that need a home without drive C: build their own DriveMap.
class DriveMapTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_map.ensureDefaultDrive().ok()); }

    // canonical resolves any links in the temporary path, so the result compares equal to what
    // driveRoot returns. It needs drive_c to exist, which SetUp ensures.
    fs::path driveC() const { return fs::canonical(m_home.path() / "drive_c"); }

    // The letter is used as passed, so a lower-case letter gives a link named like the default
    // "c:" link.
    void addDrive(char letter, const fs::path& target) {
        fs::create_directories(target);
        fs::create_directory_symlink(target, m_map.devicesDirectory() / (std::string(1, letter) + ":"));
    }

    // m_home is declared before m_map, so it is built first and m_map can take its path. Members
    // are destroyed in reverse order, so the map goes before the folder is removed.
    test::TempDir m_home;
    DriveMap m_map{m_home.path()};
};

TEST_F(DriveMapTest, DefaultDriveIsARelativeLinkToDriveC) {
    fs::path link = m_home.path() / "dosdevices" / "c:";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path("../drive_c"));
    EXPECT_TRUE(fs::is_directory(m_home.path() / "drive_c"));
    EXPECT_EQ(m_map.driveRoot('C'), driveC());
    EXPECT_EQ(m_map.driveRoot('c'), driveC());
    EXPECT_TRUE(m_map.ensureDefaultDrive().ok());  // a second time changes nothing
    // Z: is listed although only C: was set up: its link leads to the host root "/".
    EXPECT_EQ(m_map.drives(), (std::vector<char>{'C', 'Z'}));
    EXPECT_EQ(fs::read_symlink(m_home.path() / "dosdevices" / "z:"), fs::path("/"));
}

// A c: link that already points elsewhere is kept, and no drive_c folder is made beside it.
TEST_F(DriveMapTest, UsersOwnDriveCStays) {
    test::TempDir other;
    DriveMap map(other.path());
    fs::create_directories(map.devicesDirectory());
    fs::create_directory_symlink(m_home.path(), map.devicesDirectory() / "c:");
    ASSERT_TRUE(map.ensureDefaultDrive().ok());
    EXPECT_EQ(map.driveRoot('C'), fs::canonical(m_home.path()));
    EXPECT_FALSE(fs::exists(other.path() / "drive_c"));
}

// "home" is a plain file, so no folder can be created under it. The message is checked, and
// driveRoot then finds no C:.
TEST(DriveMapSetup, HomeThatIsAFileIsAnError) {
    test::TempDir dir;
    test::writeTextFile(dir.path() / "home");
    DriveMap map(dir.path() / "home");
    auto made = map.ensureDefaultDrive();
    ASSERT_FALSE(made.ok());
    EXPECT_NE(made.error().message.find("cannot create"), std::string::npos) << made.error().message;
    EXPECT_FALSE(map.driveRoot('C'));
}

// The home named by KELVRA_HOME does not exist yet, so fromEnvironment must create the nested
// folders along with drive C:.
TEST_F(DriveMapTest, FromEnvironmentSetsUpDriveC) {
    test::TempDir other;
    test::ScopedEnv env("KELVRA_HOME", (other.path() / "nested").string());
    auto map = DriveMap::fromEnvironment();
    ASSERT_TRUE(map.ok()) << map.error().message;
    EXPECT_EQ(map->home(), other.path() / "nested");
    EXPECT_EQ(map->driveRoot('C'), fs::canonical(other.path() / "nested" / "drive_c"));
}

// The d: link leads to a folder that was never made, so drives leaves it out and driveRoot finds
// nothing. '1' is not a drive letter at all.
TEST_F(DriveMapTest, DrivesListsOnlyLinksThatLeadToFolders) {
    addDrive('e', m_home.path() / "cdrom");
    fs::create_directory_symlink(m_home.path() / "gone", m_map.devicesDirectory() / "d:");
    EXPECT_EQ(m_map.drives(), (std::vector<char>{'C', 'E', 'Z'}));
    EXPECT_FALSE(m_map.driveRoot('D'));
    EXPECT_FALSE(m_map.driveRoot('1'));
}

struct ToHostCase {
    const char* name;
    const char* dosPath;
    const char* expected;  // relative to drive_c
};

class ToHost : public DriveMapTest, public ::testing::WithParamInterface<ToHostCase> {};

// The host tree spells its names in mixed case, and each DOS path in the rows uses another case
// but must land on the existing spelling. An empty expected value means the drive root itself,
// which avoids appending an empty name.
TEST_P(ToHost, MapsThroughDriveC) {
    test::writeTextFile(driveC() / "windows" / "Desktop" / "VORNAK.PIF");
    fs::create_directories(driveC() / "Games");
    auto host = m_map.toHost(GetParam().dosPath);
    ASSERT_TRUE(host.ok()) << host.error().message;
    std::string_view expected = GetParam().expected;
    EXPECT_EQ(*host, expected.empty() ? driveC() : driveC() / expected);
}

// Names not on disk (Vornak, V.EXE) keep the spelling given, after the existing Games folder. "."
// is dropped, ".." climbs one name, and climbing past the drive root stays at the root.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToHost,
    ::testing::Values(ToHostCase{"ExactCaseUnknown", "C:\\WINDOWS\\DESKTOP\\vornak.pif", "windows/Desktop/VORNAK.PIF"},
                      ToHostCase{"DoubledBackslash", "C:\\WINDOWS\\\\DESKTOP\\vornak.pif", "windows/Desktop/VORNAK.PIF"},
                      ToHostCase{"ForwardSlashes", "c:/Windows/desktop", "windows/Desktop"},
                      ToHostCase{"MissingNamesAsSpelled", "C:\\GAMES\\Vornak\\V.EXE", "Games/Vornak/V.EXE"},
                      ToHostCase{"DotsAndParents", "C:\\games\\.\\..\\WINDOWS", "windows"},
                      ToHostCase{"ParentsStopAtTheRoot", "C:\\..\\..\\WINDOWS", "windows"},
                      ToHostCase{"DriveRoot", "C:\\", ""},
                      ToHostCase{"DriveRelative", "C:windows", "windows"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(DriveMapTest, ExactSpellingWinsOverOtherCases) {
    test::writeTextFile(driveC() / "File", "upper");
    test::writeTextFile(driveC() / "FILE", "all");
    test::writeTextFile(driveC() / "file", "lower");
    EXPECT_EQ(*m_map.toHost("C:\\FILE"), driveC() / "FILE");
    // No name is spelled "fILE", so the choice falls among File, FILE and file, and byte order
    // puts "FILE" first because 'I' (0x49) sorts before 'i' (0x69).
    EXPECT_EQ(*m_map.toHost("C:\\fILE"), driveC() / "FILE");  // smallest in byte order
}

TEST_F(DriveMapTest, UnknownDriveIsAnError) {
    auto host = m_map.toHost("Q:\\GAME.EXE");
    ASSERT_FALSE(host.ok());
    EXPECT_NE(host.error().message.find("Q:"), std::string::npos);
}

// A path without a drive letter is looked up on the host as it stands, still matching case,
// whether absolute or relative to the current directory.
TEST_F(DriveMapTest, PathsWithoutDriveAreHostPaths) {
    test::writeTextFile(m_home.path() / "Disc" / "VENTRIX.CFG");
    auto absolute = m_map.toHost((m_home.path() / "disc" / "ventrix.cfg").string());
    ASSERT_TRUE(absolute.ok());
    EXPECT_EQ(*absolute, m_home.path() / "Disc" / "VENTRIX.CFG");

    fs::path old = fs::current_path();
    fs::current_path(m_home.path());
    auto relative = m_map.toHost("disc\\ventrix.cfg");
    // The working directory is put back before the assertions, so a failing check cannot leave it
    // changed for later tests.
    fs::current_path(old);
    ASSERT_TRUE(relative.ok());
    // A relative host path stays relative after its names are matched.
    EXPECT_EQ(*relative, fs::path("Disc") / "VENTRIX.CFG");
}

struct ToDosCase {
    const char* name;
    const char* hostUnderHome;  // relative to the temporary home
    std::optional<std::string> expected;  // nothing: only drive Z:, the host's root, covers it
};

// The Z: name of a host path.
std::string onDriveZ(const fs::path& host) {
    // weakly_canonical resolves the part of the path that exists even when its tail does not, and
    // each '/' then becomes a backslash after "Z:".
    std::string text = "Z:" + fs::weakly_canonical(host).string();
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

class ToDos : public DriveMapTest, public ::testing::WithParamInterface<ToDosCase> {};

// D: points into drive_c/games, so paths under it are covered by both C: and D:. The row expects
// D:, the drive whose root lies deeper.
TEST_P(ToDos, FindsTheDeepestDrive) {
    addDrive('d', m_home.path() / "drive_c" / "games");
    fs::create_directories(m_home.path() / "drive_c" / "WINDOWS");
    fs::path host = m_home.path() / GetParam().hostUnderHome;
    EXPECT_EQ(m_map.toDos(host), GetParam().expected.value_or(onDriveZ(host)));
}

// "drive_c2" begins with the text "drive_c" but does not lie under it, so only Z: covers it.
// ThroughTheLink reaches drive_c through the c: link and still maps to C:.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToDos,
    ::testing::Values(ToDosCase{"Folder", "drive_c/WINDOWS", "C:\\WINDOWS"},
                      ToDosCase{"NotYetThere", "drive_c/WINDOWS/new.ini", "C:\\WINDOWS\\new.ini"},
                      ToDosCase{"Root", "drive_c", "C:\\"},
                      ToDosCase{"DeeperDriveWins", "drive_c/games/vornak", "D:\\vornak"},
                      ToDosCase{"ThroughTheLink", "dosdevices/c:/WINDOWS", "C:\\WINDOWS"},
                      ToDosCase{"SimilarPrefixIsNotInside", "drive_c2/x", std::nullopt},
                      ToDosCase{"Outside", "elsewhere", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(DriveMapTest, WindowsDirectoryMapsIntoDriveC) {
    auto host = m_map.toHost(kWindowsDirectory);
    ASSERT_TRUE(host.ok());
    EXPECT_EQ(*host, driveC() / "WINDOWS");
    // The host path maps back to exactly the text of kWindowsDirectory.
    EXPECT_EQ(m_map.toDos(*host), std::string(kWindowsDirectory));
}

TEST_F(DriveMapTest, CdDriveTakesTheFirstFreeLetterFromDAndIsReused) {
    fs::path disc = m_home.path() / "Disc";
    fs::path other = m_home.path() / "Other";
    fs::create_directories(disc);
    fs::create_directories(other);
    // D: is taken (even a broken link counts as taken), E: is free.
    fs::create_directory_symlink(m_home.path() / "gone", m_map.devicesDirectory() / "d:");
    auto first = m_map.ensureCdDrive(disc);
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_EQ(*first, 'E');
    EXPECT_EQ(m_map.toDos(disc / "SETUP.EXE"), std::string("E:\\SETUP.EXE"));
    // disc/"." names the same folder, so the existing E: link is reused.
    EXPECT_EQ(*m_map.ensureCdDrive(disc / "."), 'E');  // reused, no second link
    EXPECT_EQ(*m_map.ensureCdDrive(other), 'F');
    EXPECT_EQ(m_map.drives(), (std::vector<char>{'C', 'E', 'F', 'Z'}));
    // A CD folder that does not exist is refused rather than linked.
    EXPECT_FALSE(m_map.ensureCdDrive(m_home.path() / "missing").ok());
}

}  // namespace
}  // namespace kelvra::dosdrive
