// Importing "Windows Registry Editor Version 5.00" files as today's regedit
// and Wine's write them: UTF-16LE with a byte-order mark, text data of
// hex(n) values in UTF-16, Wine's \n escapes; and the UTF-8/UTF-16 helpers.
#include <gtest/gtest.h>

#include "common/registry/reg_import.h"
#include "common/registry/unicode_text.h"
#include "tests/common/registry/store_fixture.h"

namespace kelvra::registry {
namespace {

// UTF-8 text as a UTF-16LE file with its byte-order mark.
std::string asUtf16File(std::string_view utf8) {
    // Prepends FF FE, the UTF-16LE byte-order mark, to the converted bytes. A failed conversion is
    // recorded as a test failure.
    auto units = utf8ToUtf16le(utf8);
    EXPECT_TRUE(units.has_value());
    std::string file = "\xFF\xFE";
    file.append(units->begin(), units->end());
    return file;
}

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Takes the root apart from the path, because the paths here are plain subkey paths with no root
// name.
class RegUnicodeTest : public StoreTest {
protected:
    ValueData valueAt(HKEY root, const char* path, const char* name) {
        HKEY key = 0;
        ValueData value;
        EXPECT_EQ(m_store->openKey(root, path, &key), ERROR_SUCCESS) << path;
        EXPECT_EQ(m_store->queryValue(key, name, &value), ERROR_SUCCESS) << name;
        m_store->closeKey(key);
        return value;
    }
};

// In a version 5 UTF-16 file, strings and the hex(2) and hex(7) data are stored as UTF-8 with a
// terminating NUL. For example "C:\Spiele\Grüße.exe" is 19 characters, two of which take two bytes
// each, giving 21 bytes plus NUL, which is 22. The \n escape becomes a real newline. Plain hex:
// data stays raw.
TEST_F(RegUnicodeTest, ImportsUtf16Version5FilesAsWineAndRegeditWriteThem) {
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Kelvra\\Größe]\r\n"
        "@=\"C:\\\\Spiele\\\\Grüße.exe\"\r\n"
        "\"Lines\"=\"one\\ntwo\"\r\n"
        "\"Count\"=dword:0000002a\r\n"
        // "%WINDIR%\x" as UTF-16, split over two lines.
        "\"Expand\"=hex(2):25,00,57,00,49,00,4e,00,44,00,49,00,52,00,25,00,5c,00,78,\\\r\n"
        "  00,00,00\r\n"
        "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
        "\"Odd\"=hex(2):41,00,42\r\n"
        "\"Raw\"=hex:ff,00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Kelvra]\r\n"
        "\"€\"=\"\\\"quoted\\\"\"\r\n";
    auto imported = importRegText(*m_store, asUtf16File(text));
    ASSERT_TRUE(imported.ok()) << imported.error().message;
    struct Expected {
        const char* name;
        std::uint32_t type;
        std::vector<std::uint8_t> bytes;
    };
    const Expected expected[] = {
        {"", REG_SZ, bytesOf(std::string_view("C:\\Spiele\\Grüße.exe\0", 22))},
        {"Lines", REG_SZ, bytesOf(std::string_view("one\ntwo\0", 8))},
        {"Count", REG_DWORD, {42, 0, 0, 0}},
        {"Expand", REG_EXPAND_SZ, bytesOf(std::string_view("%WINDIR%\\x\0", 11))},
        {"Multi", 7, bytesOf(std::string_view("a\0b\0\0", 5))},
        {"Odd", REG_EXPAND_SZ, {0x41, 0, 0x42}},  // not UTF-16: kept as it is
        {"Raw", REG_BINARY, {0xff, 0}},
    };
    for (const auto& e : expected) {
        // The path is looked up in different letter case, including non-ASCII letters.
        ValueData value = valueAt(HKEY_LOCAL_MACHINE, "software\\KELVRA\\GRÖßE", e.name);
        EXPECT_EQ(value.type, e.type) << e.name;
        EXPECT_EQ(value.bytes, e.bytes) << e.name;
    }
    // Both the value name and the escaped quotes come from a section under the other root.
    ValueData euro = valueAt(HKEY_CURRENT_USER, "Software\\Kelvra", "€");
    EXPECT_EQ(euro.bytes, bytesOf(std::string_view("\"quoted\"\0", 9)));
}

// Covers a UTF-16 body of odd length, a UTF-16 body the decoder rejects, a bad byte after a UTF-8
// byte-order mark, an unknown version number, and an escape that only version 5 files accept. Each
// message only has to contain the expected text.
TEST_F(RegUnicodeTest, EncodingsAndHeadersThatAreRefused) {
    const std::pair<std::string, const char*> cases[] = {
        {"\xFF\xFE" + std::string("R\0E\0G", 5), "not valid UTF-16"},
        {"\xFF\xFE" + std::string("\x00\xDC", 2), "not valid UTF-16"},
        {"\xEF\xBB\xBFREGEDIT4\n\"\xC3\"", "not valid UTF-8"},
        {asUtf16File("Windows Registry Editor Version 6.00\r\n"), "line 1: not a registry file"},
        // Wine's extra escapes belong to version 5 files only.
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=\"x\\ny\"\n", "line 3: only"},
    };
    for (const auto& [file, message] : cases) {
        auto imported = importRegText(*m_store, file);
        ASSERT_FALSE(imported.ok()) << message;
        EXPECT_NE(imported.error().message.find(message), std::string::npos) << imported.error().message;
    }
    // None of the refused files, including the one naming HKEY_LOCAL_MACHINE\A, created that key.
    HKEY key = 0;
    EXPECT_EQ(m_store->openKey(HKEY_LOCAL_MACHINE, "A", &key), ERROR_FILE_NOT_FOUND);
    // UTF-8 with a byte-order mark is read as UTF-8, not as Windows-1252.
    ASSERT_TRUE(importRegText(*m_store, "\xEF\xBB\xBFREGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=\"\xC3\xA9\"\n").ok());
    // The two UTF-8 bytes are stored unchanged, plus a NUL.
    EXPECT_EQ(valueAt(HKEY_LOCAL_MACHINE, "A", "a").bytes, bytesOf(std::string_view("\xC3\xA9\0", 3)));
}

// The samples include the empty string and an embedded NUL, which must both survive the conversion
// in both directions.
TEST(UnicodeText, Utf16AndUtf8RoundTripAndRefuseMalformedInput) {
    const std::string samples[] = {"", "abc", std::string("a\0b", 3), "Grüße €", "\xF0\x9F\x8E\xAE"};
    for (const auto& sample : samples) {
        auto units = utf8ToUtf16le(sample);
        ASSERT_TRUE(units.has_value()) << sample;
        auto back = utf16leToUtf8(*units);
        ASSERT_TRUE(back.has_value()) << sample;
        EXPECT_EQ(*back, sample);
    }
    // A four-byte UTF-8 sequence becomes four UTF-16LE bytes.
    EXPECT_EQ(*utf8ToUtf16le("\xF0\x9F\x8E\xAE"), (std::vector<std::uint8_t>{0x3C, 0xD8, 0xAE, 0xDF}));
    EXPECT_FALSE(utf8ToUtf16le("\xC3").has_value());
    EXPECT_FALSE(utf8ToUtf16le("\xED\xA0\x80").has_value());  // a surrogate spelled in UTF-8
    const std::vector<std::vector<std::uint8_t>> badUtf16 = {{0x41}, {0x00, 0xD8}, {0x00, 0xDC, 0x41, 0x00},
                                                             {0x00, 0xD8, 0x41, 0x00}};
    // Odd-length input and unit sequences the decoder rejects yield no value rather than partial
    // text.
    for (const auto& bytes : badUtf16) EXPECT_FALSE(utf16leToUtf8(bytes).has_value()) << bytes.size();
}

}  // namespace
}  // namespace kelvra::registry
