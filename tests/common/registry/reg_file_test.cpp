// REGEDIT4 export and import against real stores: the exact text of an
// export, a round trip through a second store, the import forms, and
// malformed files refused by line number without changing anything.
#include <gtest/gtest.h>

#include "common/base/file_io.h"
#include "common/registry/reg_export.h"
#include "common/registry/reg_import.h"
#include "tests/common/registry/store_fixture.h"

namespace kelvra::registry {
namespace {

// Adds helpers that take an explicit store, so that exports of two different stores can be
// compared.
class RegFileTest : public StoreTest {
protected:
    // Exports every root of the given store. On failure it records a test failure and returns an
    // empty string.
    std::string exportAll(Store& store) {
        auto text = exportRegText(store, std::nullopt);
        EXPECT_TRUE(text.ok()) << (text.ok() ? "" : text.error().message);
        return text.ok() ? *text : "";
    }
    // Takes a full path with its root, such as "HKLM\...". It opens the key, reads one value and
    // closes the key again. A failed open or query is recorded, and an empty ValueData is
    // returned.
    ValueData valueAt(const char* path, const char* name) {
        auto full = parseFullKeyPath(path);
        HKEY key = 0;
        ValueData value;
        EXPECT_EQ(m_store->openKey(full->root, full->subKey, &key), ERROR_SUCCESS) << path;
        EXPECT_EQ(m_store->queryValue(key, name, &value), ERROR_SUCCESS) << name;
        m_store->closeKey(key);
        return value;
    }
};

// Pins the exact export text. It has a REGEDIT4 header, CRLF line ends and a blank line after the
// header and after each section. Backslashes and quotes are escaped, and the default value is
// written as @. A dword is written as eight lower-case hex digits (42 is 0000002a). Binary data
// wraps with a trailing backslash and a two-space indent.
TEST_F(RegFileTest, ExportsAKeyAsRegedit4Text) {
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Kelvra");
    ASSERT_EQ(m_store->setString(key, "Path", "C:\\GAMES \"new\""), ERROR_SUCCESS);
    ASSERT_EQ(m_store->setString(key, "", "Grüße"), ERROR_SUCCESS);
    ASSERT_EQ(m_store->setDword(key, "Count", 42), ERROR_SUCCESS);
    // Thirty bytes, 0 to 29, is enough to force a wrap: 19 bytes fit on the first line and the
    // remaining 11 go on the continuation line.
    std::vector<std::uint8_t> record(30);
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i);
    ASSERT_EQ(m_store->setValue(key, "User Defaults", REG_BINARY, record), ERROR_SUCCESS);
    // The subkey becomes its own section after all of its parent's values.
    m_store->closeKey(create(key, "Sub"));
    // The path is asked for in lower case, but the section header shows the spelling stored at
    // creation.
    auto text = exportRegText(*m_store, parseFullKeyPath("HKCU\\software\\kelvra"));
    ASSERT_TRUE(text.ok()) << text.error().message;
    EXPECT_EQ(*text,
              "REGEDIT4\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Kelvra]\r\n"
              "\"Path\"=\"C:\\\\GAMES \\\"new\\\"\"\r\n"
              "@=\"Gr\xFC\xDF" "e\"\r\n"
              "\"Count\"=dword:0000002a\r\n"
              "\"User Defaults\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,\\\r\n"
              "  13,14,15,16,17,18,19,1a,1b,1c,1d\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Kelvra\\Sub]\r\n"
              "\r\n");
}

// The error spells out the full root name even though the request used the short form HKLM.
TEST_F(RegFileTest, ExportOfAMissingKeyIsAnError) {
    auto text = exportRegText(*m_store, parseFullKeyPath("HKLM\\Nothing"));
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error().message, "no key 'HKEY_LOCAL_MACHINE\\Nothing'");
}

// Stores values that are hard to write as text: a quote and a backslash in a name, CRLF inside a
// string, text outside a one-byte character set, a REG_SZ without a terminating NUL, type 7, a
// one-byte REG_DWORD, empty and 300-byte binaries, and an all-ones default dword. A second store
// filled by importing the first store's export must export identically.
TEST_F(RegFileTest, EverythingSurvivesARoundTrip) {
    HKEY key = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kelvra\\Ünïcode €");
    ASSERT_EQ(m_store->setString(key, "quote\"back\\slash", "a\\\"b"), ERROR_SUCCESS);
    ASSERT_EQ(m_store->setString(key, "two lines", "one\r\ntwo"), ERROR_SUCCESS);
    ASSERT_EQ(m_store->setString(key, "not ansi", "日本"), ERROR_SUCCESS);
    ASSERT_EQ(m_store->setValue(key, "no nul", REG_SZ, std::vector<std::uint8_t>{'a', 'b'}), ERROR_SUCCESS);
    ASSERT_EQ(m_store->setValue(key, "multi", 7, std::vector<std::uint8_t>{'a', 0, 'b', 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(m_store->setValue(key, "short dword", REG_DWORD, std::vector<std::uint8_t>{1}), ERROR_SUCCESS);
    ASSERT_EQ(m_store->setValue(key, "empty", REG_BINARY, std::vector<std::uint8_t>{}), ERROR_SUCCESS);
    ASSERT_EQ(m_store->setValue(key, "big", REG_BINARY, std::vector<std::uint8_t>(300, 0x5A)), ERROR_SUCCESS);
    ASSERT_EQ(m_store->setDword(key, "", 0xFFFFFFFFu), ERROR_SUCCESS);
    m_store->closeKey(create(HKEY_CURRENT_USER, "Software\\Kelvra Productions\\Sunvel Movie Player"));
    std::string first = exportAll(*m_store);

    // Goes through files on disk, not only strings, so that exportRegFile and importRegFile are
    // covered as well.
    auto path = m_dir.path() / "all.reg";
    ASSERT_TRUE(exportRegFile(*m_store, path, std::nullopt).ok());
    // A separate database in the same temporary folder, starting empty.
    auto other = Store::open(m_dir.path() / "other.db");
    ASSERT_TRUE(other.ok());
    auto imported = importRegFile(**other, path);
    ASSERT_TRUE(imported.ok()) << imported.error().message;
    EXPECT_EQ(exportAll(**other), first);
    HKEY copy = 0;
    ASSERT_EQ((*other)->openKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kelvra\\Ünïcode €", &copy), ERROR_SUCCESS);
    ValueData value;
    ASSERT_EQ((*other)->queryValue(copy, "not ansi", &value), ERROR_SUCCESS);
    EXPECT_EQ(value.type, REG_SZ);
    // Two characters at three UTF-8 bytes each, plus the terminating NUL, make 7 bytes. These
    // bytes come back unchanged and still typed REG_SZ.
    EXPECT_EQ(std::string(value.bytes.begin(), value.bytes.end()), std::string("日本\0", 7));
}

// Covers comments, blank lines, mixed LF and CRLF line ends, the default value, escapes, a
// one-byte non-ASCII letter, short and full dwords, continued hex, typed hex, deleting a value,
// deleting a key, and deleting a key that was never there, which is not an error.
TEST_F(RegFileTest, ImportUnderstandsEveryForm) {
    const char* text =
        "REGEDIT4\n"
        "\n"
        "; a comment\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Old]\n"
        "\"x\"=\"1\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Game]\r\n"
        "@=\"default\"\r\n"
        "\"Path\"=\"C:\\\\GAME\"\r\n"
        "\"Name\"=\"Caf\xE9\"\r\n"
        "\"Size\"=dword:0000ff01\r\n"
        "\"Small\"=dword:7\r\n"
        "\"Data\"=hex:01,02,\\\r\n"
        "   03,ff\r\n"
        "\"Raw\"=hex(7):61,00,00\r\n"
        "\"Gone\"=\"soon\"\r\n"
        "\"Gone\"=-\r\n"
        "[-HKEY_LOCAL_MACHINE\\Software\\Old]\r\n"
        "[-HKEY_LOCAL_MACHINE\\Software\\NeverThere]\r\n";
    auto imported = importRegText(*m_store, text);
    ASSERT_TRUE(imported.ok()) << imported.error().message;
    // Turns text into raw bytes. A string_view built with an explicit length keeps the embedded
    // NUL.
    auto str = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    // Imported strings are stored with a terminating NUL: "default" is 7 letters, plus NUL, giving
    // 8 bytes.
    EXPECT_EQ(valueAt("HKLM\\Software\\Game", "").bytes, str(std::string_view("default\0", 8)));
    EXPECT_EQ(valueAt("HKLM\\Software\\Game", "Path").bytes, str(std::string_view("C:\\GAME\0", 8)));
    // The single non-ASCII byte in the file is stored as two UTF-8 bytes: 4 letters become 5
    // bytes, plus NUL, giving 6.
    EXPECT_EQ(valueAt("HKLM\\Software\\Game", "Name").bytes, str(std::string_view("Café\0", 6)));
    // dword:0000ff01 is stored little-endian, so the bytes are 01 ff 00 00.
    EXPECT_EQ(valueAt("HKLM\\Software\\Game", "Size").bytes, (std::vector<std::uint8_t>{1, 0xff, 0, 0}));
    EXPECT_EQ(valueAt("HKLM\\Software\\Game", "Small").type, REG_DWORD);
    // The continuation line is joined to the first part, so 01,02 and 03,ff form a single 4-byte
    // value.
    EXPECT_EQ(valueAt("HKLM\\Software\\Game", "Data").bytes, (std::vector<std::uint8_t>{1, 2, 3, 0xff}));
    ValueData raw = valueAt("HKLM\\Software\\Game", "Raw");
    EXPECT_EQ(raw.type, 7u);
    EXPECT_EQ(raw.bytes, (std::vector<std::uint8_t>{0x61, 0, 0}));
    HKEY key = 0;
    ASSERT_EQ(m_store->openKey(HKEY_LOCAL_MACHINE, "Software\\Game", &key), ERROR_SUCCESS);
    // "Gone" is set and then deleted inside the same file, so it must be absent afterwards.
    EXPECT_EQ(m_store->queryValue(key, "Gone", static_cast<ValueData*>(nullptr)), ERROR_FILE_NOT_FOUND);
    // Software\Old was created at the top of the file and deleted near its end, so it must not
    // exist.
    EXPECT_EQ(m_store->openKey(HKEY_LOCAL_MACHINE, "Software\\Old", &key), ERROR_FILE_NOT_FOUND);
}

// name labels a failing case; error is a prefix that the message must begin with.
struct MalformedCase {
    const char* name;
    const char* text;
    const char* error;
};

TEST_F(RegFileTest, MalformedFilesAreRefusedByLineAndChangeNothing) {
    const MalformedCase cases[] = {
        {"no header", "[HKEY_LOCAL_MACHINE\\A]\n", "line 1: not a registry file"},
        {"other header", "Windows Registry Editor Version 4.00\n", "line 1: not a registry file"},
        {"unknown root", "REGEDIT4\n\n[HKEY_USERS\\A]\n", "line 3: unknown root key"},
        {"unclosed key", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\n", "line 2: a key line must end with ']'"},
        {"empty name in path", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\\\\B]\n", "line 2: bad key path"},
        {"value before key", "REGEDIT4\n\"a\"=\"b\"\n", "line 2: a value outside a key section"},
        {"value after deletion", "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\A]\n\"a\"=\"b\"\n", "line 3: a value outside"},
        {"bad escape", "REGEDIT4\n[HKLM\\A]\n\"a\"=\"b\\n\"\n", "line 3: only \\\\ and \\\" may follow"},
        {"unterminated", "REGEDIT4\n[HKLM\\A]\n\"a\"=\"b\n", "line 3: a quoted text has no closing"},
        {"junk after string", "REGEDIT4\n[HKLM\\A]\n\"a\"=\"b\" c\n", "line 3: text after the closing"},
        {"no equals", "REGEDIT4\n[HKLM\\A]\n\"a\" \"b\"\n", "line 3: '=' expected"},
        {"long dword", "REGEDIT4\n[HKLM\\A]\n\"a\"=dword:123456789\n", "line 3: dword: needs 1 to 8 hex digits"},
        {"bad dword", "REGEDIT4\n[HKLM\\A]\n\"a\"=dword:xyz\n", "line 3: dword: needs"},
        {"bad hex byte", "REGEDIT4\n[HKLM\\A]\n\"a\"=hex:01,2g\n", "line 3: '2g' is not a hex byte"},
        {"bad continued hex", "REGEDIT4\n[HKLM\\A]\n\"a\"=hex:01,\\\n  02,\\\n  100\n\"b\"=\"c\"\n",
         "line 3: '100' is not a hex byte"},
        {"bad hex type", "REGEDIT4\n[HKLM\\A]\n\"a\"=hex(z):01\n", "line 3: hex(n): needs"},
        {"unknown data", "REGEDIT4\n[HKLM\\A]\n\"a\"=word:1\n", "line 3: value data must be"},
        {"nothing after equals", "REGEDIT4\n[HKLM\\A]\n\"\"=\n", "line 3: value data expected after '='"},
        {"stray text", "REGEDIT4\n[HKLM\\A]\n\"a\"=\"b\"\nhello\n", "line 4: unexpected text 'hello'"},
    };
    // The prior content gives every refused import something it could have overwritten.
    HKEY key = create(HKEY_LOCAL_MACHINE, "A");
    ASSERT_EQ(m_store->setString(key, "a", "original"), ERROR_SUCCESS);
    const std::string before = exportAll(*m_store);
    for (const auto& c : cases) {
        auto imported = importRegText(*m_store, c.text);
        ASSERT_FALSE(imported.ok()) << c.name;
        EXPECT_EQ(imported.error().message.rfind(c.error, 0), 0u) << c.name << ": " << imported.error().message;
    }
    // A good section before the bad line is not applied either.
    auto imported = importRegText(*m_store, "REGEDIT4\n[HKLM\\A]\n\"a\"=\"changed\"\n[HKLM\\B]\n\"x\"=dword:\n");
    ASSERT_FALSE(imported.ok());
    // Only one comparison is made, after all the cases, since any change made by any earlier case
    // would still be present here.
    EXPECT_EQ(exportAll(*m_store), before);
}

TEST_F(RegFileTest, ImportFileErrorNamesTheFile) {
    auto path = m_dir.path() / "bad.reg";
    dosdrive::test::writeTextFile(path, "REGEDIT4\n[HKLM\\A]\n\"a\"=dword:\n");
    auto imported = importRegFile(*m_store, path);
    ASSERT_FALSE(imported.ok());
    // importRegFile puts the file path and ": " in front of the message that the text import
    // produces.
    EXPECT_EQ(imported.error().message, path.string() + ": line 3: dword: needs 1 to 8 hex digits");
}

}  // namespace
}  // namespace kelvra::registry
