// Reading the basic section of program information files the test writes.
#include "ludex/pif_file.h"

#include <gtest/gtest.h>

#include "tests/common/dosdrive/temp_home.h"
#include "tests/ludex/pif_builder.h"

namespace kelvra::ludex {
namespace {

using test::makePif;
using test::PifFields;

TEST(ParsePif, ReadsTheBasicSection) {
    PifFields fields{"Vornak", "C:\\VORNAK\\VORNAK.EXE", "C:\\VORNAK", "/nosound /l1"};
    auto info = parsePif(makePif(fields));
    ASSERT_TRUE(info.ok()) << info.error().message;
    EXPECT_EQ(info->title, "Vornak");
    EXPECT_EQ(info->program, "C:\\VORNAK\\VORNAK.EXE");
    EXPECT_EQ(info->folder, "C:\\VORNAK");
    EXPECT_EQ(info->parameters, "/nosound /l1");
}

// 0x171 is 369 bytes, the basic section with no later filler; the parameters then come back empty
// from their zero-filled field.
TEST(ParsePif, BasicSectionAloneIsEnough) {
    auto info = parsePif(makePif({}, 0x171));
    ASSERT_TRUE(info.ok()) << info.error().message;
    EXPECT_EQ(info->program, "C:\\VORNAK\\VORNAK.EXE");
    EXPECT_EQ(info->parameters, "");
}

TEST(ParsePif, FieldsFilledToTheirEndStopThere) {
    PifFields fields;
    fields.title = std::string(30, 'T');
    // 3 + 56 + 4 = 63 bytes fill 0x24 up to 0x62, so the next byte is the 0x10 flag at 0x63; the
    // parser must end the name at the field's end.
    fields.program = "C:\\" + std::string(56, 'P') + ".EXE";  // 63 bytes, no terminator
    // The folder fills 0x65 to 0xA4, and the parameters fill 0xA5 to 0xE4; each field is followed
    // directly by a non-zero byte.
    fields.folder = "C:\\" + std::string(61, 'F');             // 64 bytes
    fields.parameters = std::string(64, 'A');
    auto info = parsePif(makePif(fields));
    ASSERT_TRUE(info.ok()) << info.error().message;
    EXPECT_EQ(info->title, fields.title);
    EXPECT_EQ(info->program, fields.program);
    EXPECT_EQ(info->folder, fields.folder);
    EXPECT_EQ(info->parameters, fields.parameters);
}

TEST(ParsePif, TrailingBlanksOfNamesAreDropped) {
    // The builder pads the title "T" with blanks to 30 bytes, and the program and folder carry
    // trailing blanks that must be dropped.
    auto info = parsePif(makePif({"T", "C:\\V.EXE  ", "C:\\ ", " -x "}));
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->program, "C:\\V.EXE");
    EXPECT_EQ(info->folder, "C:\\");
    EXPECT_EQ(info->parameters, " -x ");  // a command tail keeps its blanks
}

struct BadPifCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* messagePart;
};

class ParseBadPif : public ::testing::TestWithParam<BadPifCase> {};

// Each bad file must fail with an error whose message contains the row's fragment.
TEST_P(ParseBadPif, IsRefusedWithAReason) {
    auto info = parsePif(GetParam().bytes);
    ASSERT_FALSE(info.ok());
    EXPECT_NE(info.error().message.find(GetParam().messagePart), std::string::npos) << info.error().message;
}

// 0x170 is 368 bytes, one short of the basic section, and the message reports the size read; a
// program field of blanks alone counts as naming no program.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseBadPif,
    ::testing::Values(BadPifCase{"Empty", {}, "0 bytes"},
                      BadPifCase{"ShortOfTheBasicSection", makePif({}, 0x170), "368 bytes"},
                      BadPifCase{"NoProgram", makePif({"T", "", "C:\\", ""}), "names no program"},
                      BadPifCase{"BlankProgram", makePif({"T", "   ", "C:\\", ""}), "names no program"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ParsePif, EveryCutShortOfTheBasicSectionIsRefused) {
    auto bytes = makePif({});
    // Every prefix of a valid file, from 0 to 368 bytes, goes through the span overload and must
    // be refused.
    for (std::size_t size = 0; size < 0x171; ++size)
        EXPECT_FALSE(parsePif(std::span(bytes.data(), size)).ok()) << size;
}

// readPif puts the file's name into parse errors, and a missing file fails as well.
TEST(ReadPif, ReadsAFileAndNamesItInErrors) {
    dosdrive::test::TempDir dir;
    auto good = dir.path() / "vornak.pif";
    auto bytes = makePif({});
    dosdrive::test::writeTextFile(good, std::string(bytes.begin(), bytes.end()));
    auto info = readPif(good);
    ASSERT_TRUE(info.ok()) << info.error().message;
    EXPECT_EQ(info->folder, "C:\\VORNAK");

    auto bad = dir.path() / "short.pif";
    dosdrive::test::writeTextFile(bad, "too short");
    auto refused = readPif(bad);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("short.pif"), std::string::npos);
    EXPECT_FALSE(readPif(dir.path() / "missing.pif").ok());
}

}  // namespace
}  // namespace kelvra::ludex
