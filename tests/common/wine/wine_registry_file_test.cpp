// Wine's registry file format: values of every form read into their types
// and bytes, sections left alone come out byte for byte, regenerated ones in
// Wine's own escaping, and malformed lines refused by number.
#include "common/wine/wine_registry_file.h"

#include <gtest/gtest.h>

namespace kelvra::wine {
namespace {

// UTF-16LE of ASCII text plus the closing NUL.
std::vector<std::uint8_t> wide(std::string_view text, bool terminated = true) {
    // Appends each ASCII character as a low byte and a zero byte, with an optional two-byte NUL at
    // the end.
    std::vector<std::uint8_t> out;
    for (char c : text) out.insert(out.end(), {static_cast<std::uint8_t>(c), 0});
    if (terminated) out.insert(out.end(), {0, 0});
    return out;
}

// One Software key holds every value form: the default value '@', str(2) with a \x hex escape,
// str(7) with \0 separators, dword, hex continued onto the next line, hex(2) with an odd byte
// count, and \t and octal escapes; the System key is left unchanged.
const char* const kSample =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to REGISTRY\\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Kelvra\\\\Test] 1797200097\n"
    "#time=1dd8b4f6317e860\n"
    "@=\"C:\\\\GAME\\\\GAME.EXE\"\n"
    "\"Name \\\"q\\\"\"=str(2):\"%WINDIR%\\x00e9a\"\n"
    "\"Multi\"=str(7):\"a\\0b\\0\"\n"
    "\"Count\"=dword:0000002a\n"
    "\"Bytes\"=hex:00,01,02,ff,\\\n"
    "  10\n"
    "\"Odd\"=hex(2):41,00,42\n"
    "\"Ctl\"=\"tab\\there\\001end\"\n"
    "\n"
    "[System\\\\Other] 1797200097\n"
    "#time=1dd8b4f6317e860\n"
    "\"Keep\"=\"as it is\"\n";

TEST(WineRegistryFile, ReadsEveryValueFormIntoTypeAndBytes) {
    auto file = parseWineRegistry(kSample);
    ASSERT_TRUE(file.ok()) << file.error().message;
    ASSERT_EQ(file->keys.size(), 2u);
    const WineKey& key = file->keys[0];
    EXPECT_EQ(key.path, "Software\\Kelvra\\Test");
    // The number after ']' is kept as text, and the #time line is kept as one meta line.
    EXPECT_EQ(key.stamp, "1797200097");
    EXPECT_EQ(key.meta, std::vector<std::string>{"#time=1dd8b4f6317e860"});
    // The str(2) data is %WINDIR%, then é from \x00e9 as a single UTF-16 unit, then 'a' and the
    // NUL.
    std::vector<std::uint8_t> expand = wide("%WINDIR%", false);
    expand.insert(expand.end(), {0xe9, 0x00, 'a', 0, 0, 0});
    std::vector<std::uint8_t> tab = wide("tab\there", false);
    tab.insert(tab.end(), {1, 0});
    auto end = wide("end");
    tab.insert(tab.end(), end.begin(), end.end());
    // Types are the file's numbers: 1 for plain strings, 4 for dword, 3 for hex, and n from str(n)
    // or hex(n). Data is raw bytes: dword 0x2a gives 42 0 0 0, and hex keeps the byte from the
    // continued line.
    const WineValue expected[] = {
        {"", 1, wide("C:\\GAME\\GAME.EXE")},
        {"Name \"q\"", 2, expand},
        {"Multi", 7, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
        {"Count", 4, {42, 0, 0, 0}},
        {"Bytes", 3, {0, 1, 2, 0xff, 0x10}},
        {"Odd", 2, {0x41, 0, 0x42}},
        {"Ctl", 1, tab},
    };
    // Values keep their file order, so the i-th value parsed matches the i-th expected one.
    ASSERT_EQ(key.values.size(), std::size(expected));
    for (std::size_t i = 0; i < key.values.size(); ++i) {
        EXPECT_EQ(key.values[i].name, expected[i].name) << i;
        EXPECT_EQ(key.values[i].type, expected[i].type) << i;
        EXPECT_EQ(key.values[i].data, expected[i].data) << i;
    }
}

TEST(WineRegistryFile, UnchangedSectionsComeOutByteForByteAndChangedOnesInWinesEscaping) {
    auto file = parseWineRegistry(kSample);
    ASSERT_TRUE(file.ok()) << file.error().message;
    // A file with nothing marked as changed is written back exactly as read.
    EXPECT_EQ(writeWineRegistry(*file), kSample);

    // Marking the key as changed makes the writer regenerate its section from the parsed values.
    file->keys[0].changed = true;
    const std::string written = writeWineRegistry(*file);
    EXPECT_NE(written.find("\"Name \\\"q\\\"\"=str(2):\"%WINDIR%\\x00e9a\"\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\"Multi\"=str(7):\"a\\0b\\0\"\n"), std::string::npos) << written;
    // Wine writes the shortest octal escape unless a digit follows.
    EXPECT_NE(written.find("\"Ctl\"=\"tab\\there\\1end\"\n"), std::string::npos) << written;
    // The odd-length hex(2) data stays in hex form, and the unchanged System section is still
    // copied as read.
    EXPECT_NE(written.find("\"Odd\"=hex(2):41,00,42\n"), std::string::npos) << written;
    EXPECT_NE(written.find("[System\\\\Other] 1797200097\n#time=1dd8b4f6317e860\n\"Keep\"=\"as it is\"\n"),
              std::string::npos);
    // The regenerated text must parse back to the same bytes for every value.
    auto again = parseWineRegistry(written);
    ASSERT_TRUE(again.ok()) << again.error().message;
    ASSERT_EQ(again->keys[0].values.size(), file->keys[0].values.size());
    for (std::size_t i = 0; i < file->keys[0].values.size(); ++i)
        EXPECT_EQ(again->keys[0].values[i].data, file->keys[0].values[i].data) << i;
}

TEST(WineRegistryFile, MalformedLinesAreRefusedByNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"WINE REGISTRY Version 2\n\n[Software\\\\A 1\n", "line 3: a key line without its closing ']'"},
        {"WINE REGISTRY Version 2\n\n[Software\\\\A] 1\n\"x\"=wrong\n", "line 4: a value line"},
        {"WINE REGISTRY Version 2\n\n[Software\\\\A] 1\n\"x\"=hex:0g\n", "line 4: a value line"},
        {"WINE REGISTRY Version 2\n\n[Software\\\\A] 1\n\"x\"=dword:123456789\n", "line 4: a value line"},
        {"WINE REGISTRY Version 2\n\n[Software\\\\A] 1\n\"x\n", "line 4: a value line"},
        {"WINE REGISTRY Version 2\n\n[Software\\\\A] 1\n\nstray\n", "line 5: a key line expected"},
    };
    for (const auto& [text, message] : cases) {
        auto file = parseWineRegistry(text);
        ASSERT_FALSE(file.ok()) << text;
        EXPECT_NE(file.error().message.find(message), std::string::npos) << file.error().message;
    }
}

}  // namespace
}  // namespace kelvra::wine
