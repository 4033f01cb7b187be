// The registry store's Win32-shaped semantics on a real SQLite file: keys
// and value names without regard to case, typed values, deletion rules,
// enumeration order, handles of deleted keys and transactions.
#include "common/registry/store.h"

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "common/registry/key_path.h"
#include "tests/common/registry/store_fixture.h"

namespace kelvra::registry {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Game gets a value and a subkey, Saves, so that deleting it as a single key is refused. Empty has
// neither.
class StoreSemanticsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        HKEY game = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kelvra\\Game");
        ASSERT_EQ(m_store->setString(game, "Path", "C:\\GAME"), ERROR_SUCCESS);
        m_store->closeKey(game);
        m_store->closeKey(create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kelvra\\Game\\Saves"));
        m_store->closeKey(create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kelvra\\Empty"));
    }
};

struct SemanticsCase {
    const char* name;
    std::function<RegStatus(Store&)> call;
    RegStatus expected;
};

// Each case maps one call to the Win32 status it must return. Query returns the open's status when
// the open fails. A null ValueData only checks that the value exists.
TEST_F(StoreSemanticsTest, CallsGiveWin32Results) {
    auto open = [](HKEY root, std::string path) {
        return [root, path](Store& s) { HKEY k = 0; return s.openKey(root, path, &k); };
    };
    auto query = [](std::string path, std::string name) {
        return [path, name](Store& s) {
            HKEY k = 0;
            if (RegStatus st = s.openKey(HKEY_LOCAL_MACHINE, path, &k); st != ERROR_SUCCESS) return st;
            return s.queryValue(k, name, static_cast<ValueData*>(nullptr));
        };
    };
    const SemanticsCase cases[] = {
        {"open in other case", open(HKEY_LOCAL_MACHINE, "software\\KELVRA\\game"), ERROR_SUCCESS},
        {"open with trailing backslash", open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kelvra\\"), ERROR_SUCCESS},
        {"open empty path", open(HKEY_LOCAL_MACHINE, ""), ERROR_SUCCESS},
        {"open missing", open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other"), ERROR_FILE_NOT_FOUND},
        {"open under other root", open(HKEY_CURRENT_USER, "SOFTWARE\\Kelvra"), ERROR_FILE_NOT_FOUND},
        {"open leading backslash", open(HKEY_LOCAL_MACHINE, "\\SOFTWARE"), ERROR_BAD_PATHNAME},
        {"open empty name inside", open(HKEY_LOCAL_MACHINE, "SOFTWARE\\\\Kelvra"), ERROR_BAD_PATHNAME},
        {"open from unknown handle", [](Store& s) { HKEY k = 0; return s.openKey(0x1234, "", &k); }, ERROR_INVALID_HANDLE},
        {"query in other case", query("SOFTWARE\\Kelvra\\Game", "PATH"), ERROR_SUCCESS},
        {"query missing value", query("SOFTWARE\\Kelvra\\Game", "Nothing"), ERROR_FILE_NOT_FOUND},
        {"query unset default value", query("SOFTWARE\\Kelvra\\Game", ""), ERROR_FILE_NOT_FOUND},
        {"delete value missing",
         [](Store& s) { HKEY k = 0; s.openKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kelvra\\Game", &k); return s.deleteValue(k, "x"); },
         ERROR_FILE_NOT_FOUND},
        {"delete key with subkeys", [](Store& s) { return s.deleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kelvra\\Game"); }, ERROR_ACCESS_DENIED},
        {"delete leaf key", [](Store& s) { return s.deleteKey(HKEY_LOCAL_MACHINE, "software\\kelvra\\game\\saves"); }, ERROR_SUCCESS},
        {"delete missing key", [](Store& s) { return s.deleteKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nope"); }, ERROR_FILE_NOT_FOUND},
        {"delete a root", [](Store& s) { return s.deleteKey(HKEY_CURRENT_USER, ""); }, ERROR_ACCESS_DENIED},
        {"delete tree", [](Store& s) { return s.deleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kelvra"); }, ERROR_SUCCESS},
        {"delete missing tree", [](Store& s) { return s.deleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nope"); }, ERROR_FILE_NOT_FOUND},
        {"close unknown handle", [](Store& s) { return s.closeKey(0x4444); }, ERROR_INVALID_HANDLE},
        {"close a root", [](Store& s) { return s.closeKey(HKEY_LOCAL_MACHINE); }, ERROR_SUCCESS},
    };
    for (const auto& c : cases) {
        // Runs SetUp again so each case starts from freshly seeded content. Afterwards the store
        // is dropped and its file removed, so the next case starts from an empty file.
        SetUp();  // every case on the same fresh content
        EXPECT_EQ(c.call(*m_store), c.expected) << c.name;
        m_store.reset();
        std::filesystem::remove(dbPath());
    }
    // Leaves the fixture with an open store again, since the loop reset it.
    m_store = openStore();
}

// SetUp stored SOFTWARE\Kelvra\Game. A later path in other case reuses those keys with their first
// spellings; only New takes the spelling given here.
TEST_F(StoreSemanticsTest, KeyKeepsTheSpellingFirstUsed) {
    HKEY key = create(HKEY_LOCAL_MACHINE, "software\\KELVRA\\game\\New");
    std::string path;
    ASSERT_EQ(m_store->keyPath(key, &path), ERROR_SUCCESS);
    EXPECT_EQ(path, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvra\\Game\\New");
}

// Case is ignored beyond ASCII, for key names and value names alike.
TEST_F(StoreTest, LettersBeyondAsciiCompareWithoutCase) {
    HKEY key = create(HKEY_CURRENT_USER, "Ärger\\Œuvre");
    HKEY again = 0;
    EXPECT_EQ(m_store->openKey(HKEY_CURRENT_USER, "äRGER\\œUVRE", &again), ERROR_SUCCESS);
    EXPECT_EQ(m_store->setDword(key, "Größe", 1), ERROR_SUCCESS);
    EXPECT_EQ(m_store->queryValue(again, "GRÖßE", static_cast<ValueData*>(nullptr)), ERROR_SUCCESS);
}

// The second call differs only in case, so it opens the key the first call created, and the class
// name from creation stays. The first call also created A and A\B; A\B ends up with one subkey and
// no values.
TEST_F(StoreTest, CreateReportsWhetherTheKeyIsNew) {
    std::uint32_t disposition = 0;
    HKEY key = 0;
    ASSERT_EQ(m_store->createKey(HKEY_CURRENT_USER, "A\\B\\C", "Vindals", &key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(m_store->createKey(HKEY_CURRENT_USER, "a\\b\\c", "", &key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    KeyInfo info;
    ASSERT_EQ(m_store->queryInfoKey(key, &info), ERROR_SUCCESS);
    EXPECT_EQ(info.className, "Vindals");  // the class given at creation stays
    HKEY middle = 0;
    ASSERT_EQ(m_store->openKey(HKEY_CURRENT_USER, "A\\B", &middle), ERROR_SUCCESS);
    ASSERT_EQ(m_store->queryInfoKey(middle, &info), ERROR_SUCCESS);
    EXPECT_EQ(info.subKeys, 1u);
    EXPECT_EQ(info.values, 0u);
}

struct TypedCase {
    const char* name;
    std::uint32_t type;
    std::vector<std::uint8_t> bytes;
};

// Every type and byte count is kept as given, including an unknown type and a REG_DWORD only two
// bytes long. The values are read back through a second Store on the same file.
TEST_F(StoreTest, ValuesKeepTheirTypeAndBytes) {
    const TypedCase cases[] = {
        {"text", REG_SZ, bytesOf(std::string_view("C:\\GAME\0", 8))},
        {"number", REG_DWORD, {0x2a, 0, 0, 0x80}},
        {"record", REG_BINARY, {48, 0, 0, 0, 0, 0, 0xff}},
        {"empty", REG_BINARY, {}},
        {"multi", 7, bytesOf(std::string_view("a\0b\0\0", 5))},
        {"odd type", 0x1234, {1, 2, 3}},
        {"short number", REG_DWORD, {1, 2}},
    };
    HKEY key = create(HKEY_CURRENT_USER, "Types");
    for (const auto& c : cases) ASSERT_EQ(m_store->setValue(key, c.name, c.type, c.bytes), ERROR_SUCCESS) << c.name;
    auto reopened = openStore();  // from the file, not from this connection's memory
    HKEY again = 0;
    ASSERT_EQ(reopened->openKey(HKEY_CURRENT_USER, "Types", &again), ERROR_SUCCESS);
    for (const auto& c : cases) {
        ValueData value;
        ASSERT_EQ(reopened->queryValue(again, c.name, &value), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(value.type, c.type) << c.name;
        EXPECT_EQ(value.bytes, c.bytes) << c.name;
    }
}

// With no buffer, only the type and needed size are reported: "hello" plus NUL is 6. A 4-byte
// buffer gets ERROR_MORE_DATA, the size is set to 6, and the buffer is left as it was.
TEST_F(StoreTest, QueryIntoABufferReportsTheSizeNeeded) {
    HKEY key = create(HKEY_CURRENT_USER, "Buf");
    ASSERT_EQ(m_store->setString(key, "", "hello"), ERROR_SUCCESS);
    std::uint32_t type = 0, size = 0;
    ASSERT_EQ(m_store->queryValue(key, "", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 6u);
    std::uint8_t small[4] = {9, 9, 9, 9};
    size = sizeof small;
    EXPECT_EQ(m_store->queryValue(key, "", &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(small[0], 9);  // untouched
    std::uint8_t exact[6];
    size = sizeof exact;
    ASSERT_EQ(m_store->queryValue(key, "", &type, exact, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(exact), 6), std::string("hello\0", 6));
}

// Subkeys come back sorted by name regardless of case, so Alpha comes before beta. Values come
// back in the order they were first set. Setting "Z" rewrites "z" in place: it stays first, keeps
// the spelling "z" and holds 2. Index 3 is past the end.
TEST_F(StoreTest, EnumeratesSubkeysByNameAndValuesInOrderSet) {
    HKEY key = create(HKEY_CURRENT_USER, "List");
    for (const char* name : {"beta", "Alpha", "gamma"}) m_store->closeKey(create(key, name));
    for (const char* name : {"z", "a", "m"}) ASSERT_EQ(m_store->setDword(key, name, 1), ERROR_SUCCESS);
    ASSERT_EQ(m_store->setDword(key, "Z", 2), ERROR_SUCCESS);  // rewriting keeps place and first spelling
    std::vector<std::string> keys, values;
    std::string name;
    for (std::uint32_t i = 0; m_store->enumKey(key, i, &name) == ERROR_SUCCESS; ++i) keys.push_back(name);
    for (std::uint32_t i = 0; m_store->enumValue(key, i, &name, nullptr) == ERROR_SUCCESS; ++i) values.push_back(name);
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(values, (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(m_store->enumKey(key, 3, &name), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(m_store->enumValue(key, 3, &name, nullptr), ERROR_NO_MORE_ITEMS);
    ValueData value;
    ASSERT_EQ(m_store->enumValue(key, 0, &name, &value), ERROR_SUCCESS);
    EXPECT_EQ(value.bytes, (std::vector<std::uint8_t>{2, 0, 0, 0}));
}

// A handle to a deleted key keeps failing with ERROR_KEY_DELETED, even after a key of the same
// name is created again. The handle can still be closed once; a second close finds no handle.
TEST_F(StoreTest, HandleOfADeletedKeyFailsUntilReopened) {
    HKEY key = create(HKEY_LOCAL_MACHINE, "Gone\\Soon");
    ASSERT_EQ(m_store->deleteTree(HKEY_LOCAL_MACHINE, "Gone"), ERROR_SUCCESS);
    EXPECT_EQ(m_store->setDword(key, "x", 1), ERROR_KEY_DELETED);
    EXPECT_EQ(m_store->queryValue(key, "x", static_cast<ValueData*>(nullptr)), ERROR_KEY_DELETED);
    // A key made again under the same name is a different key.
    HKEY again = create(HKEY_LOCAL_MACHINE, "Gone\\Soon");
    EXPECT_EQ(m_store->setDword(key, "x", 1), ERROR_KEY_DELETED);
    EXPECT_EQ(m_store->setDword(again, "x", 1), ERROR_SUCCESS);
    EXPECT_EQ(m_store->closeKey(key), ERROR_SUCCESS);
    EXPECT_EQ(m_store->closeKey(key), ERROR_INVALID_HANDLE);
}

// An empty path clears the key's subkeys and values but keeps the key itself, and the handle stays
// usable.
TEST_F(StoreTest, DeleteTreeWithEmptyPathEmptiesTheKey) {
    HKEY key = create(HKEY_CURRENT_USER, "Box");
    m_store->closeKey(create(key, "Inner\\Deeper"));
    ASSERT_EQ(m_store->setDword(key, "v", 1), ERROR_SUCCESS);
    ASSERT_EQ(m_store->deleteTree(key, ""), ERROR_SUCCESS);
    KeyInfo info;
    ASSERT_EQ(m_store->queryInfoKey(key, &info), ERROR_SUCCESS);
    EXPECT_EQ(info.subKeys, 0u);
    EXPECT_EQ(info.values, 0u);
}

// A Transaction that is never committed rolls back when it goes out of scope. This holds for the
// inner one even though the outer one commits, so only "kept" reaches the file. The results are
// checked through a reopened store.
TEST_F(StoreTest, TransactionCommitsAllOrNothing) {
    HKEY key = create(HKEY_CURRENT_USER, "Tx");
    {
        Transaction tx(*m_store);
        ASSERT_EQ(tx.status(), ERROR_SUCCESS);
        ASSERT_EQ(m_store->setDword(key, "dropped", 1), ERROR_SUCCESS);
        m_store->closeKey(create(key, "DroppedKey"));
    }
    {
        Transaction tx(*m_store);
        ASSERT_EQ(m_store->setDword(key, "kept", 1), ERROR_SUCCESS);
        {
            Transaction inner(*m_store);
            ASSERT_EQ(m_store->setDword(key, "inner dropped", 1), ERROR_SUCCESS);
        }
        ASSERT_EQ(tx.commit(), ERROR_SUCCESS);
    }
    auto reopened = openStore();
    HKEY again = 0;
    ASSERT_EQ(reopened->openKey(HKEY_CURRENT_USER, "Tx", &again), ERROR_SUCCESS);
    EXPECT_EQ(reopened->queryValue(again, "kept", static_cast<ValueData*>(nullptr)), ERROR_SUCCESS);
    EXPECT_EQ(reopened->queryValue(again, "dropped", static_cast<ValueData*>(nullptr)), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reopened->queryValue(again, "inner dropped", static_cast<ValueData*>(nullptr)), ERROR_FILE_NOT_FOUND);
    HKEY child = 0;
    EXPECT_EQ(reopened->openKey(again, "DroppedKey", &child), ERROR_FILE_NOT_FOUND);
}

// A failed call inside a transaction does not spoil it: the commit still succeeds and keeps the
// earlier write.
TEST_F(StoreTest, FailedCallInsideATransactionLeavesTheRestStanding) {
    HKEY key = create(HKEY_CURRENT_USER, "Tx");
    Transaction tx(*m_store);
    ASSERT_EQ(m_store->setDword(key, "a", 1), ERROR_SUCCESS);
    EXPECT_EQ(m_store->deleteKey(HKEY_CURRENT_USER, "Missing"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(tx.commit(), ERROR_SUCCESS);
    EXPECT_EQ(m_store->queryValue(key, "a", static_cast<ValueData*>(nullptr)), ERROR_SUCCESS);
}

// 4096 'x' bytes are not a database, so opening must fail with a message that names the path.
TEST(StoreOpenTest, RefusesAFileThatIsNotARegistry) {
    dosdrive::test::TempDir dir;
    auto path = dir.path() / "registry.db";
    dosdrive::test::writeTextFile(path, std::string(4096, 'x'));
    auto store = Store::open(path);
    ASSERT_FALSE(store.ok());
    EXPECT_NE(store.error().message.find(path.string()), std::string::npos) << store.error().message;
}

TEST(StoreOpenTest, DefaultStoreLivesInKelvraHome) {
    dosdrive::test::TempDir dir;
    // ScopedEnv sets KELVRA_HOME, and openDefault must then place registry.db in that folder.
    dosdrive::test::ScopedEnv home("KELVRA_HOME", (dir.path() / "home").string());
    auto store = Store::openDefault();
    ASSERT_TRUE(store.ok()) << store.error().message;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "home" / "registry.db"));
}

// Both parsers return something that tests false for a bad path. A trailing backslash is dropped
// and an empty path gives no names. The root name is accepted in lower case and short form, while
// HKEY_CLASSES_ROOT is refused.
TEST(KeyPathTest, SplitsAndRefusesBadPaths) {
    EXPECT_EQ(splitKeyPath("A\\B\\"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(splitKeyPath(""), std::vector<std::string>{});
    EXPECT_FALSE(splitKeyPath("\\A"));
    EXPECT_FALSE(splitKeyPath("A\\\\B"));
    auto full = parseFullKeyPath("hkcu\\Software\\X");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->root, HKEY_CURRENT_USER);
    EXPECT_EQ(full->subKey, "Software\\X");
    EXPECT_FALSE(parseFullKeyPath("HKEY_CLASSES_ROOT\\x"));
}

}  // namespace
}  // namespace kelvra::registry
