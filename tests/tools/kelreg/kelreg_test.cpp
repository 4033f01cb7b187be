// kelreg's commands on a real store: set, query, delete, export and import
// as a user types them, and the errors and usage text for bad input.
#include "tools/kelreg/kelreg_commands.h"

#include <sstream>

#include <gtest/gtest.h>

#include "tests/common/registry/store_fixture.h"

namespace kelvra::tools::kelreg {
namespace {

using registry::StoreTest;

// Exit status and everything written to standard output and standard error by one kelreg run.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class KelregTest : public StoreTest {
protected:
    // Each call gets fresh output streams but the same fixture store m_store, so a command sees
    // every value set by earlier calls in the same test.
    Outcome kelreg(std::vector<std::string> args) {
        std::ostringstream out, err;
        int status = runKelreg(args, *m_store, out, err);
        return {status, out.str(), err.str()};
    }
};

// Each case sets one value and then queries only that value. The type name is matched regardless
// of case ("reg_dword"), and a bare number such as "7" gives a type shown as "type 7". An empty
// name is shown as "(default)". A DWORD prints as eight hex digits and then decimal: 42 gives
// 0x0000002a (42). Binary input is comma-separated hex and prints space-separated.
TEST_F(KelregTest, SetThenQueryShowsEachType) {
    const std::string key = "HKCU\\Software\\Kelvra";
    struct Case {
        std::vector<std::string> set;
        std::string shown;
    };
    const Case cases[] = {
        {{"Path", "REG_SZ", "C:\\GAMES"}, "Path\tREG_SZ\tC:\\GAMES\n"},
        {{"Count", "reg_dword", "42"}, "Count\tREG_DWORD\t0x0000002a (42)\n"},
        {{"Mask", "REG_DWORD", "0xFFFFFFFF"}, "Mask\tREG_DWORD\t0xffffffff (4294967295)\n"},
        {{"Blob", "REG_BINARY", "01,ff,10"}, "Blob\tREG_BINARY\t01 ff 10\n"},
        {{"", "REG_SZ", "default"}, "(default)\tREG_SZ\tdefault\n"},
        {{"Multi", "7", "6100"}, "Multi\ttype 7\t61 00\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"set", key};
        args.insert(args.end(), c.set.begin(), c.set.end());
        // The expected line is attached to the failure message so a failing set names its case;
        // ASSERT stops the loop, because later queries would only repeat the failure.
        ASSERT_EQ(kelreg(args).status, 0) << c.shown;
        Outcome shown = kelreg({"query", key, c.set[0]});
        EXPECT_EQ(shown.status, 0);
        EXPECT_EQ(shown.out, c.shown);
    }
    // Adds a subkey so that the key-wide query below also has to list subkeys.
    kelreg({"set", key + "\\Sub", "x", "REG_SZ", "y"});
    // Uses the long root name and different letter case from the set commands. The expected text
    // lists the values in the order they were set, then the subkey with a trailing backslash.
    Outcome all = kelreg({"query", "HKEY_CURRENT_USER\\SOFTWARE\\kelvra"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out, cases[0].shown + cases[1].shown + cases[2].shown + cases[3].shown + cases[4].shown +
                           cases[5].shown + "Sub\\\n");
}

// A delete with a value name removes only that value, and querying a missing value returns status
// 1. A delete with only a key removes the key and its subkey B.
TEST_F(KelregTest, DeleteRemovesValuesAndWholeKeys) {
    kelreg({"set", "HKLM\\A\\B", "v", "REG_SZ", "1"});
    kelreg({"set", "HKLM\\A", "w", "REG_SZ", "2"});
    EXPECT_EQ(kelreg({"delete", "HKLM\\A", "w"}).status, 0);
    EXPECT_EQ(kelreg({"query", "HKLM\\A", "w"}).status, 1);
    EXPECT_EQ(kelreg({"delete", "HKLM\\A"}).status, 0);
    Outcome gone = kelreg({"query", "HKLM\\A\\B"});
    EXPECT_EQ(gone.status, 1);
    // Missing keys are reported with the key as typed, not in its long root form.
    EXPECT_EQ(gone.err, "kelreg: cannot open 'HKLM\\A\\B': ERROR_FILE_NOT_FOUND\n");
}

// The key path has spaces and the value name is "2", so the export and import must handle both.
TEST_F(KelregTest, ExportThenImportRestoresTheKey) {
    kelreg({"set", "HKCU\\Software\\Kelvra Productions\\Sunvel Movie Player", "2", "REG_SZ", "C:\\MOVIES"});
    auto file = (m_dir.path() / "saved.reg").string();
    ASSERT_EQ(kelreg({"export", file, "HKCU\\Software"}).status, 0);
    // Deleting the whole tree first means the query below can only pass if the import recreated
    // it.
    ASSERT_EQ(kelreg({"delete", "HKCU\\Software"}).status, 0);
    Outcome imported = kelreg({"import", file});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(kelreg({"query", "HKCU\\Software\\Kelvra Productions\\Sunvel Movie Player", "2"}).out,
              "2\tREG_SZ\tC:\\MOVIES\n");
}

// Usage mistakes (no command, an unknown command, too few arguments) return 2. Bad keys, types,
// numbers, files and deletes return 1.
TEST_F(KelregTest, BadInputGivesAClearError) {
    dosdrive::test::writeTextFile(m_dir.path() / "bad.reg", "REGEDIT4\n[HKLM\\A]\n\"x\"=dword:zz\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        // Expected error text is only a prefix, because the rest of the message varies.
        std::string err;  // start of the error text
    };
    const Case cases[] = {
        {{}, 2, "usage: kelreg"},
        {{"frobnicate"}, 2, "usage: kelreg"},
        {{"set", "HKLM\\A", "x", "REG_SZ"}, 2, "usage: kelreg"},
        {{"query", "HKEY_USERS\\A"}, 1, "kelreg: 'HKEY_USERS\\A' is not a key"},
        {{"set", "HKLM\\A", "x", "REG_WORD", "1"}, 1, "kelreg: 'REG_WORD' is not a value type"},
        {{"set", "HKLM\\A", "x", "REG_DWORD", "4294967296"}, 1, "kelreg: '4294967296' is not a 32-bit number"},
        {{"set", "HKLM\\A", "x", "REG_BINARY", "abc"}, 1, "kelreg: 'abc' has an odd number of hex digits"},
        {{"delete", "HKLM"}, 1, "kelreg: a root key cannot be deleted"},
        {{"import", (m_dir.path() / "bad.reg").string()}, 1,
         "kelreg: " + (m_dir.path() / "bad.reg").string() + ": line 3: dword: needs"},
        {{"import", (m_dir.path() / "none.reg").string()}, 1, "kelreg: cannot open"},
        {{"export", (m_dir.path() / "x.reg").string(), "HKLM\\Nothing"}, 1, "kelreg: no key 'HKEY_LOCAL_MACHINE\\Nothing'"},
    };
    for (const auto& c : cases) {
        Outcome outcome = kelreg(c.args);
        EXPECT_EQ(outcome.status, c.status) << c.err;
        // rfind from position 0 can only match at the start, so this checks that the error text
        // begins with the expected prefix.
        EXPECT_EQ(outcome.err.rfind(c.err, 0), 0u) << outcome.err;
    }
    // The export of a missing key must fail without creating its output file.
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "x.reg"));
}

}  // namespace
}  // namespace kelvra::tools::kelreg
