// No path deletes a root key, and every tree the store holds can be walked,
// exported and deleted: .reg files that try to delete a root or build keys
// past the depth and name limits leave the store exactly as it was, and a
// tree deeper than the limit (left by an older store) still exports and
// deletes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "common/registry/reg_export.h"
#include "common/registry/reg_import.h"
#include "tests/common/registry/store_fixture.h"

namespace kelvra::registry {
namespace {

// "L\L\...\L", `levels` names.
std::string chain(std::size_t levels) {
    std::string path;
    // Only the first name lacks a leading backslash, so chain(3) gives "L\L\L" and chain(0) gives
    // an empty string.
    for (std::size_t i = 0; i < levels; ++i) path += i == 0 ? "L" : "\\L";
    return path;
}

// Seeds one value under each of the two roots. The before/after export comparisons in these tests
// would then show any root or any of its content going missing.
class HiveSafetyTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // create records a failure itself if createKey does not succeed. Each handle is closed
        // once its value is written, so no seeded handle stays open into a test.
        HKEY key = create(HKEY_LOCAL_MACHINE, "Software\\Installed");
        ASSERT_EQ(m_store->setString(key, "Path", "C:\\GAME"), ERROR_SUCCESS);
        m_store->closeKey(key);
        key = create(HKEY_CURRENT_USER, "Software\\Settings");
        ASSERT_EQ(m_store->setDword(key, "Volume", 7), ERROR_SUCCESS);
        m_store->closeKey(key);
    }
    // Exports the whole store as text. On failure it records a test failure and returns an empty
    // string, so a later comparison against an earlier snapshot fails instead of reading an error
    // as text.
    std::string exportAll() {
        auto text = exportRegText(*m_store, std::nullopt);
        EXPECT_TRUE(text.ok()) << (text.ok() ? "" : text.error().message);
        return text.ok() ? *text : "";
    }
};

TEST_F(HiveSafetyTest, RegFilesDeletingARootAreRefusedWhole) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"REGEDIT4\n[-HKEY_LOCAL_MACHINE]\n", "line 2: 'HKEY_LOCAL_MACHINE' is a root key, which cannot be deleted"},
        {"REGEDIT4\n[-HKLM]\n", "line 2: 'HKLM' is a root key"},
        {"REGEDIT4\n[-hkey_current_user\\]\n", "line 2: 'hkey_current_user\\' is a root key"},
        {"REGEDIT4\n[-HKCU\\]\n", "line 2: 'HKCU\\' is a root key"},
        // What comes before the bad line is not applied either.
        {"REGEDIT4\n[HKLM\\Software\\New]\n\"a\"=\"b\"\n[-HKLM\\Software\\Installed]\n[-HKEY_CURRENT_USER]\n",
         "line 5: 'HKEY_CURRENT_USER' is a root key"},
    };
    // One snapshot serves every case, because each refused import must leave the store exactly as
    // it was.
    const std::string before = exportAll();
    for (const Case& c : cases) {
        auto imported = importRegText(*m_store, c.text);
        ASSERT_FALSE(imported.ok()) << c.text;
        // rfind with position 0 only matches at the start, so a result of 0 means the message
        // begins with c.error. This lets cases give just a prefix of the message.
        EXPECT_EQ(imported.error().message.rfind(c.error, 0), 0u) << imported.error().message;
        EXPECT_EQ(exportAll(), before) << c.text;
    }
}

// Tries every store call that could remove a root: an empty path is refused as access denied, and
// "\" is refused as a bad path because a leading backslash is never allowed. Opening a root with
// an empty path yields a handle to the root itself, and deleting through that handle must be
// refused as well.
TEST_F(HiveSafetyTest, NoStoreCallDeletesARoot) {
    const std::string before = exportAll();
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        EXPECT_EQ(m_store->deleteTree(root, ""), ERROR_ACCESS_DENIED);
        EXPECT_EQ(m_store->deleteTree(root, "\\"), ERROR_BAD_PATHNAME);
        EXPECT_EQ(m_store->deleteKey(root, ""), ERROR_ACCESS_DENIED);
        HKEY again = 0;
        // Checks that the refusal depends on the key the handle reaches, not on the handle being
        // one of the predefined root values.
        ASSERT_EQ(m_store->openKey(root, "", &again), ERROR_SUCCESS);
        EXPECT_EQ(m_store->deleteTree(again, ""), ERROR_ACCESS_DENIED);
    }
    // An unchanged export shows that none of the refused calls removed anything, even partly.
    EXPECT_EQ(exportAll(), before);
    // Emptying a root takes the call made for it; the root itself stays.
    ASSERT_EQ(m_store->emptyRoot(HKEY_CURRENT_USER), ERROR_SUCCESS);
    // queryInfoKey still succeeds on HKEY_CURRENT_USER, so the root exists with zero subkeys. The
    // HKEY_LOCAL_MACHINE content opened below shows that emptyRoot touched only the root it was
    // given.
    KeyInfo info;
    ASSERT_EQ(m_store->queryInfoKey(HKEY_CURRENT_USER, &info), ERROR_SUCCESS);
    EXPECT_EQ(info.subKeys, 0u);
    HKEY key = 0;
    EXPECT_EQ(m_store->openKey(HKEY_LOCAL_MACHINE, "Software\\Installed", &key), ERROR_SUCCESS);
}

TEST_F(HiveSafetyTest, AKeyAtTheDepthLimitRoundTripsAndOneMoreIsRefused) {
    // "Software" plus kMaxKeyDepth - 1 names puts the last key exactly at the limit. With a limit
    // of 512, as the messages below require, that is Software and 511 L's.
    const std::string deepest = "Software\\" + chain(kMaxKeyDepth - 1);
    HKEY key = create(HKEY_LOCAL_MACHINE, deepest);
    ASSERT_EQ(m_store->setString(key, "at", "the limit"), ERROR_SUCCESS);
    HKEY deeper = 0;
    // One level below the limit is refused by the store itself, with the limit named in lastError.
    EXPECT_EQ(m_store->createKey(key, "One", "", &deeper), ERROR_INVALID_PARAMETER);
    EXPECT_NE(m_store->lastError().find("512 levels"), std::string::npos) << m_store->lastError();
    m_store->closeKey(key);

    // Export, delete, import, then export again. The two texts must match byte for byte, so import
    // accepts everything export writes for a tree at the limit.
    auto exported = exportRegText(*m_store, parseFullKeyPath("HKLM\\Software\\L"));
    ASSERT_TRUE(exported.ok()) << exported.error().message;
    ASSERT_EQ(m_store->deleteTree(HKEY_LOCAL_MACHINE, "Software\\L"), ERROR_SUCCESS);
    ASSERT_TRUE(importRegText(*m_store, *exported).ok());
    auto again = exportRegText(*m_store, parseFullKeyPath("HKLM\\Software\\L"));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *exported);
    // Removes the chain again so the next snapshot does not contain it.
    ASSERT_EQ(m_store->deleteTree(HKEY_LOCAL_MACHINE, "Software\\L"), ERROR_SUCCESS);

    const std::string before = exportAll();
    // Software plus kMaxKeyDepth names is one level past the limit: 512 + 1 = 513, the figure in
    // the expected message.
    const std::string tooDeep = "REGEDIT4\n[HKLM\\Software\\" + chain(kMaxKeyDepth) + "]\n\"x\"=\"y\"\n";
    auto refused = importRegText(*m_store, tooDeep);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "line 2: a key may be at most 512 levels deep (this one would be 513)");
    // The refused import must not leave any of the 513 levels partly created.
    EXPECT_EQ(exportAll(), before);
}

TEST_F(HiveSafetyTest, NamesPastTheirLengthLimitsAreRefused) {
    const std::string before = exportAll();
    // One character past the key name limit, in ASCII so that bytes and characters agree.
    const std::string longKey(kMaxKeyNameLength + 1, 'k');
    HKEY key = 0;
    EXPECT_EQ(m_store->createKey(HKEY_LOCAL_MACHINE, "Software\\" + longKey, "", &key), ERROR_INVALID_PARAMETER);
    // Characters count, not bytes: 255 two-byte letters make a good name.
    std::string umlauts;
    for (std::size_t i = 0; i < kMaxKeyNameLength; ++i) umlauts += "\xC3\xA4";
    ASSERT_EQ(m_store->createKey(HKEY_LOCAL_MACHINE, "Software\\" + umlauts, "", &key), ERROR_SUCCESS);
    const std::string longValue(kMaxValueNameLength + 1, 'v');
    // The value name one past its limit is refused. substr(1) drops one character to land exactly
    // on the limit, which is accepted.
    EXPECT_EQ(m_store->setDword(key, longValue, 1), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(m_store->setDword(key, longValue.substr(1), 1), ERROR_SUCCESS);
    // The accepted key is removed again so that the final comparison with the snapshot holds.
    ASSERT_EQ(m_store->deleteTree(HKEY_LOCAL_MACHINE, "Software\\" + umlauts), ERROR_SUCCESS);

    // The same limits are enforced on import, and the error names the line: 2 for the key line, 3
    // for the value line.
    auto refused = importRegText(*m_store, "REGEDIT4\n[HKLM\\Software\\" + longKey + "]\n");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "line 2: a key name may have at most 255 characters");
    refused = importRegText(*m_store, "REGEDIT4\n[HKLM\\Software\\A]\n\"" + longValue + "\"=dword:1\n");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "line 3: a value name may have at most 16383 characters");
    EXPECT_EQ(exportAll(), before);
}

// Rows written straight into the file, as a store from before the limit
// could hold them: 3,000 levels below HKEY_LOCAL_MACHINE\Software\Old.
void addDeepChain(const std::filesystem::path& file, int levels) {
    // Writes rows through SQLite directly instead of through Store, so the store's depth check
    // never sees them. The test below reads the row with parent 1 back as HKLM\Old.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The whole script runs between BEGIN and COMMIT, so it is one transaction. The folded column
    // holds the upper-cased spelling, for example 'Old' becomes 'OLD'.
    std::string sql = "BEGIN; INSERT INTO keys(id, parent, name, folded) VALUES(100000, 1, 'Old', 'OLD');";
    // Row i has id 100000 + i and its parent is the row before it. With 3000 levels the ids run
    // from 100001 to 103000, and 103000 is the deepest key.
    for (int i = 1; i <= levels; ++i)
        sql += "INSERT INTO keys(id, parent, name, folded) VALUES(" + std::to_string(100000 + i) + ", " +
               std::to_string(100000 + i - 1) + ", 'D', 'D');";
    // Type 4 is REG_DWORD in Win32 numbering, and the four bytes are a little-endian 1. That is
    // why the export must contain dword:00000001.
    sql += "INSERT INTO vals(key, name, folded, type, data) VALUES(" + std::to_string(100000 + levels) +
           ", 'v', 'V', 4, x'01000000'); COMMIT;";
    char* error = nullptr;
    // sqlite3_exec runs every statement in the string. Its error text is allocated by SQLite and
    // released with sqlite3_free, which also accepts null.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// At 3,000 levels, far past the limit, export must still reach the value at the bottom. deleteTree
// must then remove every level, and the full export must again equal the snapshot.
TEST_F(HiveSafetyTest, ATreeDeeperThanTheLimitStillExportsAndDeletes) {
    const std::string before = exportAll();
    addDeepChain(dbPath(), 3000);
    auto exported = exportRegText(*m_store, parseFullKeyPath("HKLM\\Old"));
    ASSERT_TRUE(exported.ok()) << exported.error().message;
    EXPECT_NE(exported->find("\"v\"=dword:00000001"), std::string::npos);
    ASSERT_EQ(m_store->deleteTree(HKEY_LOCAL_MACHINE, "Old"), ERROR_SUCCESS) << m_store->lastError();
    EXPECT_EQ(exportAll(), before);
}

}  // namespace
}  // namespace kelvra::registry
