// The registry bridge on a prefix made of files (no Wine runs here): the
// store's keys go into Wine's registry files over Wine's own keys, what a
// "run" changed in the files comes back into the store, Wine's own branch
// and other roots are left alone, and a damaged file changes nothing.
#include "common/wine/registry_bridge.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/wine/software_tree.h"
#include "common/wine/wine_registry_file.h"
#include "tests/common/dosdrive/temp_home.h"

namespace kelvra::wine {
namespace {

namespace fs = std::filesystem;
namespace reg = kelvra::registry;

// A minimal system.reg: a Windows key, a Windows NT key that the run later deletes, Wine's Drives
// key, and a System key outside Software that must come through untouched.
const char* const kMachine =
    "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n\n"
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion] 1797200000\n#time=1dd8b4f3e0424ee\n"
    "\"ProgramFilesDir\"=\"C:\\\\Program Files\"\n\n"
    "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\NetworkCards] 1797200000\n#time=1dd8b4f3e0424ee\n\n"
    "[Software\\\\Wine\\\\Drives] 1797200000\n#time=1dd8b4f3e0424ee\n\n"
    "[System\\\\Setup] 1797200000\n#time=1dd8b4f3e0424ee\n\"SystemSetupInProgress\"=dword:00000000\n";
// A minimal user.reg: a Control Panel key outside Software and Wine's own Software\Wine branch.
const char* const kUser =
    "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n\n"
    "[Control Panel\\\\Desktop] 1797200000\n#time=1dd8b4f3e0424ee\n\"Wallpaper\"=\"\"\n\n"
    "[Software\\\\Wine] 1797200000\n#time=1dd8b4f3e0424ee\n\"Version\"=\"win95\"\n";

// Raw bytes of the text, the form in which the store holds values.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }
// UTF-16LE of ASCII text with a two-byte closing NUL, the form Wine's file holds for REG_SZ data.
std::vector<std::uint8_t> wide(std::string_view ascii) {
    std::vector<std::uint8_t> out;
    for (char c : ascii) out.insert(out.end(), {static_cast<std::uint8_t>(c), 0});
    out.insert(out.end(), {0, 0});
    return out;
}

// Reads the whole file in binary mode so the comparisons see the exact bytes.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RegistryBridgeTest : public ::testing::Test {
protected:
    // The bin folder gets executables named wine and wineserver that only exit 0, so a prefix can
    // be located without Wine.
    void SetUp() override {
        for (const char* tool : {"wine", "wineserver"}) {
            dosdrive::test::writeTextFile(bin() / tool, "#!/bin/sh\nexit 0\n");
            ::chmod((bin() / tool).c_str(), 0755);
        }
        // The prefix's registry files must exist before WinePrefix::locate runs.
        dosdrive::test::writeTextFile(home() / "system.reg", kMachine);
        dosdrive::test::writeTextFile(home() / "user.reg", kUser);
        auto prefix = WinePrefix::locate(home(), bin().string());
        ASSERT_TRUE(prefix.ok()) << prefix.error().message;
        m_prefix.emplace(std::move(*prefix));
        auto store = reg::Store::open(home() / "registry.db");
        ASSERT_TRUE(store.ok());
        // Once the store is open, three values are seeded: a REG_SZ with its NUL, a REG_DWORD of 3
        // in little-endian, and a user REG_SZ of Grüße held as UTF-8 with a NUL.
        m_store = std::move(*store);
        set(reg::HKEY_LOCAL_MACHINE, "Software\\Kelvra\\Game", "Path", reg::REG_SZ, bytes(std::string_view("C:\\GAME\0", 8)));
        set(reg::HKEY_LOCAL_MACHINE, "Software\\Kelvra\\Game", "Level", reg::REG_DWORD, {3, 0, 0, 0});
        set(reg::HKEY_CURRENT_USER, "Software\\Kelvra", "Name", reg::REG_SZ, bytes(std::string_view("Gr\xC3\xBC\xC3\x9F" "e\0", 8)));
    }

    // The home and bin folders are siblings inside one temporary directory.
    fs::path home() const { return m_dir.path() / "home"; }
    fs::path bin() const { return m_dir.path() / "bin"; }

    // Asserts that both calls succeed and always closes the key it created.
    void set(reg::HKEY root, const char* path, const char* name, std::uint32_t type, std::vector<std::uint8_t> data) {
        reg::HKEY key = 0;
        ASSERT_EQ(m_store->createKey(root, path, "", &key), reg::ERROR_SUCCESS);
        ASSERT_EQ(m_store->setValue(key, name, type, data), reg::ERROR_SUCCESS);
        m_store->closeKey(key);
    }
    // Returns nullopt when either the key or the value is missing; the key is closed before
    // returning on every path after it opens.
    std::optional<reg::ValueData> get(reg::HKEY root, const char* path, const char* name) {
        reg::HKEY key = 0;
        if (m_store->openKey(root, path, &key) != reg::ERROR_SUCCESS) return std::nullopt;
        reg::ValueData value;
        auto st = m_store->queryValue(key, name, &value);
        m_store->closeKey(key);
        if (st != reg::ERROR_SUCCESS) return std::nullopt;
        return value;
    }
    bool hasKey(reg::HKEY root, const char* path) {
        reg::HKEY key = 0;
        if (m_store->openKey(root, path, &key) != reg::ERROR_SUCCESS) return false;
        m_store->closeKey(key);
        return true;
    }
    // On a parse failure, the test records the failure and goes on with an empty file rather than
    // stopping.
    WineRegistryFile readWine(const fs::path& file) {
        auto parsed = parseWineRegistry(readText(file));
        EXPECT_TRUE(parsed.ok()) << parsed.error().message;
        return parsed.ok() ? *parsed : WineRegistryFile{};
    }
    // What a Windows program does: edits the files as Wine would save them.
    void editWine(const fs::path& file, const std::function<void(SoftwareTree&)>& edit) {
        WineRegistryFile wine = readWine(file);
        // The tree is keyed by upper-cased paths and value names, as the lookups in the tests
        // show.
        SoftwareTree tree = treeOfFile(wine);
        edit(tree);
        // Puts the edited tree back into the parsed file, so the write regenerates only what the
        // edit touched.
        applyTreeToFile(wine, tree);
        std::ofstream(file, std::ios::binary) << writeWineRegistry(wine);
    }

    dosdrive::test::TempDir m_dir;
    std::optional<WinePrefix> m_prefix;
    std::unique_ptr<reg::Store> m_store;
};

TEST_F(RegistryBridgeTest, ProgramsSeeTheStoreAndTheStoreGetsWhatTheyChanged) {
    // The third argument is the drive letter that the push records as a CD-ROM; the other test
    // builds the bridge without one.
    RegistryBridge bridge(*m_prefix, *m_store, 'E');
    ASSERT_TRUE(bridge.pushToWine().ok());
    // The disc's drive is a CD-ROM for Wine.
    EXPECT_NE(readText(home() / "system.reg").find("[Software\\\\Wine\\\\Drives] 1797200000\n#time=1dd8b4f3e0424ee\n\"e:\"=\"cdrom\"\n"),
              std::string::npos)
        << readText(home() / "system.reg");
    // Wine now holds our keys in its own form; other roots' keys untouched.
    SoftwareTree machine = treeOfFile(readWine(home() / "system.reg"));
    // Wine's tree names the store's keys and values in upper case, though the store was given
    // mixed case.
    const WineValue& path = machine.at("SOFTWARE\\KELVRA\\GAME").values.at("PATH");
    EXPECT_EQ(path.type, reg::REG_SZ);
    // The store's UTF-8 string with its NUL arrives in UTF-16LE with a two-byte NUL.
    EXPECT_EQ(path.data, wide("C:\\GAME"));
    // Wine's own keys in the same file stay next to the store's.
    EXPECT_TRUE(machine.count("SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION"));
    EXPECT_NE(readText(home() / "system.reg").find("[System\\\\Setup] 1797200000\n#time=1dd8b4f3e0424ee\n"),
              std::string::npos);
    SoftwareTree user = treeOfFile(readWine(home() / "user.reg"));
    // The UTF-8 bytes C3 BC and C3 9F of ü and ß arrive as the UTF-16LE units FC 00 and DF 00.
    EXPECT_EQ(user.at("SOFTWARE\\KELVRA").values.at("NAME").data,
              (std::vector<std::uint8_t>{'G', 0, 'r', 0, 0xFC, 0, 0xDF, 0, 'e', 0, 0, 0}));

    // The edit acts like a run: it raises Level to 4, deletes Path, adds an App Paths entry with
    // its parent, and deletes a key that only Wine had.
    editWine(home() / "system.reg", [](SoftwareTree& tree) {
        TreeKey& game = tree["SOFTWARE\\KELVRA\\GAME"];
        game.values["LEVEL"].data = {4, 0, 0, 0};
        game.values.erase("PATH");
        TreeKey& appPath = tree["SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\APP PATHS\\GAME.EXE"];
        // A new tree entry gets its written path set by hand, because its map key is the
        // upper-cased form only.
        appPath.path = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\GAME.EXE";
        appPath.values[""] = WineValue{"", reg::REG_SZ, wide("C:\\GAME\\GAME.EXE")};
        tree["SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\APP PATHS"].path =
            "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";
        tree.erase("SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\NETWORKCARDS");  // Wine's own, removed
    });
    // Deleting the user's Software\Kelvra in the file must remove the key from the store on the
    // pull.
    editWine(home() / "user.reg", [](SoftwareTree& tree) { tree.erase("SOFTWARE\\KELVRA"); });
    // Wine's own branch changes on its own; the store never hears of it.
    std::ofstream(home() / "system.reg", std::ios::app)
        << "\n[Software\\\\Wine\\\\Fonts] 1797200099\n\"Cache\"=\"new\"\n";

    auto pulled = bridge.pullFromWine();
    ASSERT_TRUE(pulled.ok()) << pulled.error().message;
    // The lookup spells game.exe in lower case while the file wrote GAME.EXE, so the match does
    // not depend on case.
    auto appPath = get(reg::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\game.exe", "");
    ASSERT_TRUE(appPath.has_value());
    // Coming back, the UTF-16 string is stored as UTF-8 with its NUL: 16 characters plus one NUL
    // gives 17 bytes.
    EXPECT_EQ(appPath->bytes, bytes(std::string_view("C:\\GAME\\GAME.EXE\0", 17)));
    EXPECT_EQ(get(reg::HKEY_LOCAL_MACHINE, "Software\\Kelvra\\Game", "Level")->bytes,
              (std::vector<std::uint8_t>{4, 0, 0, 0}));
    EXPECT_FALSE(get(reg::HKEY_LOCAL_MACHINE, "Software\\Kelvra\\Game", "Path").has_value());
    EXPECT_FALSE(hasKey(reg::HKEY_CURRENT_USER, "Software\\Kelvra"));
    // Wine's branch, including the Fonts key appended after the run, never reaches the store.
    EXPECT_FALSE(hasKey(reg::HKEY_LOCAL_MACHINE, "Software\\Wine"));
    // Windows NT existed only in Wine's file, and the run only deleted something under it, so none
    // of it reaches the store.
    EXPECT_FALSE(hasKey(reg::HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT"));
    // Wine's own key that the run removed is not put back by the next push.
    ASSERT_TRUE(bridge.pushToWine().ok());
    // The deleted Windows NT key stays gone, while the App Paths key that was pulled into the
    // store is pushed back.
    SoftwareTree again = treeOfFile(readWine(home() / "system.reg"));
    EXPECT_FALSE(again.count("SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\NETWORKCARDS"));
    EXPECT_TRUE(again.count("SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\APP PATHS\\GAME.EXE"));
}

TEST_F(RegistryBridgeTest, ADamagedRegistryAfterTheRunChangesNothing) {
    RegistryBridge bridge(*m_prefix, *m_store);
    ASSERT_TRUE(bridge.pushToWine().ok());
    // Leaves a pending change in user.reg that a failed pull must not apply.
    editWine(home() / "user.reg", [](SoftwareTree& tree) { tree.erase("SOFTWARE\\KELVRA"); });
    // One damage breaks a value line; the other parses but has no Software key, and the pull
    // refuses that too.
    const std::pair<const char*, const char*> damages[] = {
        {"WINE REGISTRY Version 2\n\n[Software\\\\Kelvra] 1\n\"x\"=nonsense\n", "a value line"},
        {"WINE REGISTRY Version 2\n\n[System\\\\Only] 1\n", "lost its Software key"},
    };
    for (const auto& [text, message] : damages) {
        // Each damage replaces the whole of system.reg.
        std::ofstream(home() / "system.reg", std::ios::binary) << text;
        auto pulled = bridge.pullFromWine();
        ASSERT_FALSE(pulled.ok()) << message;
        // The rfind at position 0 checks that the message starts with kBridgeFailed; the find then
        // checks that the cause is named.
        EXPECT_EQ(pulled.error().message.rfind(std::string(kBridgeFailed), 0), 0u) << pulled.error().message;
        EXPECT_NE(pulled.error().message.find(message), std::string::npos) << pulled.error().message;
        // The user root's change is not applied either: all or nothing.
        EXPECT_TRUE(hasKey(reg::HKEY_CURRENT_USER, "Software\\Kelvra"));
        // The machine root's Path value, deleted in the first test's run, is untouched here as
        // well.
        EXPECT_TRUE(get(reg::HKEY_LOCAL_MACHINE, "Software\\Kelvra\\Game", "Path").has_value());
    }
    // A push that cannot read Wine's registry writes nothing.
    std::ofstream(home() / "system.reg", std::ios::binary) << damages[0].first;
    // Comparing user.reg before and after shows that the failed push left it unchanged.
    const std::string userBefore = readText(home() / "user.reg");
    EXPECT_FALSE(bridge.pushToWine().ok());
    EXPECT_EQ(readText(home() / "user.reg"), userBefore);
}

}  // namespace
}  // namespace kelvra::wine
