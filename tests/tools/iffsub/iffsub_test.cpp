// iffsub's commands on real files in a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <sys/wait.h>

#include "common/base/file_io.h"
#include "sunvel/subtitles/subtitle_list.h"
#include "tests/sunvel/subtitles/iff_test_support.h"
#include "tools/iffsub/iffsub_commands.h"

namespace kelvra::tools::iffsub {
namespace {

namespace subtitles = sunvel::subtitles;
using subtitles::test::makeLangFile;
using subtitles::test::makeRecords;
using subtitles::test::parseLangFile;
using subtitles::test::TempDir;

// Runs iffsub's commands in-process through runIffsub on language files that the test helpers
// build in a fresh TempDir. run gathers the exit status and both streams into an Outcome. Saved
// files are checked either byte for byte or through parseLangFile via chunks. Parameterised suites
// cover damaged records, import into existing files, IFF to SRT to IFF round trips, and usage or
// input failures; each failure case also checks that the language file is unchanged. When
// KELVRA_IFFSUB is defined, a last test runs the built program through the shell to check real
// exit codes and standard output.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class Iffsub : public ::testing::Test {
protected:
    Outcome run(std::vector<std::string> args) {
        std::ostringstream out;
        std::ostringstream err;
        // Output goes into string streams, so every test can match exact text without touching the
        // process's own streams.
        int status = runIffsub(args, out, err);
        return {status, out.str(), err.str()};
    }
    std::string text(const std::string& path) {
        auto bytes = subtitles::test::readBytes(path);
        return {bytes.begin(), bytes.end()};
    }
    void writeText(const std::string& path, const std::string& content) {
        subtitles::test::writeBytes(path, {content.begin(), content.end()});
    }
    // A parse failure is recorded as a non-fatal expectation failure and yields an empty list, so
    // the following comparison fails instead of crashing.
    std::vector<subtitles::test::RawChunk> chunks(const std::string& path) {
        auto parsed = parseLangFile(subtitles::test::readBytes(path));
        EXPECT_TRUE(parsed.has_value());
        return parsed.value_or(std::vector<subtitles::test::RawChunk>{});
    }

    // Each test gets its own folder, so listing() sees only that test's files.
    TempDir m_dir;
};

TEST_F(Iffsub, LangsInFileOrder) {
    std::string file = m_dir.file("m.iff");
    subtitles::test::writeBytes(file, makeLangFile({{"FRAN", {}}, {"DEUT", {}}, {"ENGL", {}}}));
    Outcome result = run({"langs", file});
    EXPECT_EQ(result.status, kExitOk) << result.err;
    // The codes come out in the file's chunk order, not sorted.
    EXPECT_EQ(result.out, "FRAN\nDEUT\nENGL\n");
}

TEST_F(Iffsub, DumpConvertsToUtf8) {
    std::string file = m_dir.file("m.iff");
    // The literal is split so that 'e' is not read as part of the \xE1 escape. The record at frame
    // 40 has empty text.
    subtitles::test::writeBytes(file, makeLangFile({{"DEUT", makeRecords({{12, "Gr\x81\xE1" "e"}, {40, ""}})}}));
    Outcome result = run({"dump", file, "--lang", "DEUT"});
    EXPECT_EQ(result.status, kExitOk) << result.err;
    // Each of the two single bytes becomes a two-byte UTF-8 sequence, and the empty record still
    // prints its frame and a tab.
    EXPECT_EQ(result.out, "12\tGr\xC3\xBC\xC3\x9F" "e\n40\t\n");
}

TEST_F(Iffsub, ExportWritesCuesBetweenRecords) {
    std::string file = m_dir.file("m.iff");
    subtitles::test::writeBytes(
        file, makeLangFile({{"ENGL", makeRecords({{15, "One"}, {30, "Two"}, {30, "Hidden"}, {45, " "}, {60, "Last"}})}}));
    std::string srt = m_dir.file("out.srt");
    // The code is given in lower case here and still finds ENGL.
    Outcome result = run({"export", file, "--lang", "engl", "--fps", "15", "-o", srt});
    EXPECT_EQ(result.status, kExitOk) << result.err;
    EXPECT_NE(result.err.find("record 3 at frame 30 is never shown"), std::string::npos);
    EXPECT_EQ(text(srt),
              "1\n00:00:01,000 --> 00:00:02,000\nOne\n\n"
              "2\n00:00:02,000 --> 00:00:03,000\nTwo\n\n"
              "3\n00:00:04,000 --> 00:00:09,000\nLast\n\n");
}

TEST_F(Iffsub, ImportIntoANewFile) {
    std::string srt = m_dir.file("in.srt");
    writeText(srt,
              "1\n00:00:01,000 --> 00:00:02,000\nCaf\xC3\xA9 \xE2\x82\xAC" "5\n\n"
              "2\n00:00:02,000 --> 00:00:03,500\ntwo\nlines\n\n");
    std::string file = m_dir.file("new.iff");
    // At 10 fps, 1.000 s is frame 10, 2.000 s is frame 20 and 3.500 s is frame 35.
    Outcome result = run({"import", srt, "--lang", "ENGL", "--fps", "10", "-o", file});
    EXPECT_EQ(result.status, kExitOk) << result.err;
    // The euro sign is on the cue's first text line, line 3 of the file.
    EXPECT_NE(result.err.find("in.srt:3: cannot represent U+20AC"), std::string::npos) << result.err;
    auto saved = chunks(file);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].id, "ENGL");
    // é becomes a single byte and € becomes '?'. The two SRT lines are joined with a space, and
    // the empty record at 35 ends the last cue.
    EXPECT_EQ(saved[0].data, makeRecords({{10, "Caf\x82 ?5"}, {20, "two lines"}, {35, ""}}));
}

// Records the editor refuses are reported with the file, the language and
// the record's number and byte, and the exit status says so; dump still lists
// what it can read, export writes nothing.
struct BadRecordCase {
    // Suffix of the parameterised test's name.
    const char* name;
    std::vector<std::uint8_t> records;
    // Exact standard output expected from dump despite the damage.
    const char* dumped;
    // Substrings that must each appear on standard error.
    std::vector<std::string> reports;
};

// Works on a copy; `at` must be inside the vector, since operator[] does no bounds check.
std::vector<std::uint8_t> withByte(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
}

class IffsubBadRecords : public Iffsub, public ::testing::WithParamInterface<BadRecordCase> {};

TEST_P(IffsubBadRecords, DumpAndExportReportThem) {
    std::string file = m_dir.file("m.iff");
    // A good DEUT chunk sits next to the damaged ENGL chunk, so the tail of the test can show that
    // the damage stays within its language.
    subtitles::test::writeBytes(file, makeLangFile({{"DEUT", makeRecords({{1, "gut"}})}, {"ENGL", GetParam().records}}));
    Outcome dumped = run({"dump", file, "--lang", "ENGL"});
    EXPECT_EQ(dumped.status, kExitFailed);
    EXPECT_EQ(dumped.out, GetParam().dumped);
    for (const std::string& report : GetParam().reports)
        EXPECT_NE(dumped.err.find("iffsub: " + file + ": language 'ENGL': " + report), std::string::npos) << dumped.err;

    std::string srt = m_dir.file("out.srt");
    Outcome exported = run({"export", file, "--lang", "ENGL", "--fps", "25", "-o", srt});
    EXPECT_EQ(exported.status, kExitFailed);
    for (const std::string& report : GetParam().reports)
        EXPECT_NE(exported.err.find(report), std::string::npos) << exported.err;
    // Only the language file is present, so the failed export left no out.srt behind.
    EXPECT_EQ(m_dir.listing(), std::vector<std::string>{"m.iff"});

    // The sound language next to it is read as ever.
    EXPECT_EQ(run({"dump", file, "--lang", "DEUT"}).status, kExitOk);
    EXPECT_EQ(run({"langs", file}).out, "DEUT\nENGL\n");
}

std::vector<std::uint8_t> joined(std::vector<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Frame 9 as four little-endian bytes, then a length byte of 0 and no text, as the dump's "9\t"
// line shows.
const std::vector<std::uint8_t> kZeroLengthAtFrame9 = {9, 0, 0, 0, 0};
// Length 3 and the text azq, but no closing zero byte. It is 8 bytes long, which puts the next
// record at byte 8 in the Both case.
const std::vector<std::uint8_t> kUnterminatedAzq = {5, 0, 0, 0, 3, 'a', 'z', 'q'};

INSTANTIATE_TEST_SUITE_P(
    Cases, IffsubBadRecords,
    ::testing::Values(
        BadRecordCase{"LengthZero", joined({makeRecords({{5, "a"}}), kZeroLengthAtFrame9, makeRecords({{12, "c"}})}),
                      "5\ta\n9\t\n12\tc\n", {"subtitle record 2 at byte 7 has a length byte of 0"}},
        BadRecordCase{"NoClosingZero", joined({kUnterminatedAzq, makeRecords({{7, "c"}})}), "5\tazq\n7\tc\n",
                      {"subtitle record 1 at byte 0 has no closing zero byte"}},
        BadRecordCase{"Both", joined({kUnterminatedAzq, kZeroLengthAtFrame9, makeRecords({{12, "c"}})}),
                      "5\tazq\n9\t\n12\tc\n",
                      {"subtitle record 1 at byte 0 has no closing zero byte",
                       "subtitle record 2 at byte 8 has a length byte of 0"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(Iffsub, FileCutShortIsReadAsFarAsItGoes) {
    std::string file = m_dir.file("cut.iff");
    auto bytes = makeLangFile({{"ENGL", makeRecords({{1, "one"}, {2, "two"}})}});
    // ENGL's two records are 9 bytes each (frame 4, length 1, three letters, zero), 18 in all.
    // Cutting 2 leaves 16: the first record is whole and the second is short.
    bytes.resize(bytes.size() - 2);
    subtitles::test::writeBytes(file, bytes);
    Outcome dumped = run({"dump", file, "--lang", "ENGL"});
    EXPECT_EQ(dumped.status, kExitFailed);
    EXPECT_EQ(dumped.out, "1\tone\n");
    EXPECT_NE(dumped.err.find(file + " ends before its last language, 'ENGL', does (16 of its 18 bytes are there)"),
              std::string::npos)
        << dumped.err;
    EXPECT_NE(dumped.err.find("language 'ENGL': the file ends after 16 of its 18 bytes"), std::string::npos);
}

// Import replaces its language (moved to the end) and keeps the others as
// they were, damaged or not.
struct ImportCase {
    const char* name;
    std::vector<subtitles::test::RawChunk> before;
    std::vector<subtitles::test::RawChunk> after;
};

class IffsubImport : public Iffsub, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(IffsubImport, ReplacesItsLanguageAndKeepsTheOthers) {
    std::string file = m_dir.file("m.iff");
    subtitles::test::writeBytes(file, makeLangFile(GetParam().before));
    std::string srt = m_dir.file("in.srt");
    // One cue from 0 to 1 s. At 25 fps that gives frame 0 with "new" and frame 25 with an empty
    // ending record, which is kImported.
    writeText(srt, "1\n00:00:00,000 --> 00:00:01,000\nnew\n\n");
    // The output is the existing language file, so import edits it rather than starting a new one.
    Outcome result = run({"import", srt, "--lang", "ENGL", "--fps", "25", "-o", file});
    EXPECT_EQ(result.status, kExitOk) << result.err;
    EXPECT_EQ(chunks(file), GetParam().after);
}

// Byte 4 is the first record's length byte, right after the four frame bytes. Setting it to 0
// damages the record.
const std::vector<std::uint8_t> kDamaged = withByte(makeRecords({{1, "x"}}), 4, 0);
const std::vector<std::uint8_t> kImported = makeRecords({{0, "new"}, {25, ""}});

INSTANTIATE_TEST_SUITE_P(
    Cases, IffsubImport,
    ::testing::Values(
        ImportCase{"KeepsOtherLanguages",
                   {{"DEUT", makeRecords({{1, "Hallo"}})},
                    {"ENGL", makeRecords({{3, "old"}})},
                    {"FRAN", makeRecords({{2, "Salut"}})}},
                   {{"DEUT", makeRecords({{1, "Hallo"}})}, {"FRAN", makeRecords({{2, "Salut"}})}, {"ENGL", kImported}}},
        ImportCase{"ReplacesADamagedLanguage",
                   {{"ENGL", kDamaged}, {"DEUT", makeRecords({{2, "Hallo"}})}, {"FRAN", kDamaged}},
                   {{"DEUT", makeRecords({{2, "Hallo"}})}, {"FRAN", kDamaged}, {"ENGL", kImported}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct RoundTripCase {
    const char* name;
    double fps;
    std::vector<std::pair<std::uint32_t, std::string>> records;
};

class IffsubRoundTrip : public Iffsub, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(IffsubRoundTrip, IffToSrtToIffKeepsTheRecords) {
    std::string original = m_dir.file("a.iff");
    auto records = makeRecords(GetParam().records);
    subtitles::test::writeBytes(original, makeLangFile({{"ENGL", records}}));
    std::string srt = m_dir.file("a.srt");
    std::string copy = m_dir.file("b.iff");
    // std::to_string prints six decimals, for example "29.970000", which --fps has to accept.
    std::string fps = std::to_string(GetParam().fps);
    ASSERT_EQ(run({"export", original, "--lang", "ENGL", "--fps", fps, "-o", srt}).status, kExitOk);
    Outcome imported = run({"import", srt, "--lang", "ENGL", "--fps", fps, "-o", copy});
    ASSERT_EQ(imported.status, kExitOk) << imported.err;
    // No warnings at all, so every byte of the records' texts survived the trip to UTF-8 and back.
    EXPECT_TRUE(imported.err.empty()) << imported.err;
    EXPECT_EQ(subtitles::test::readBytes(copy), subtitles::test::readBytes(original));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IffsubRoundTrip,
    ::testing::Values(
        RoundTripCase{"Ntsc", 29.97, {{0, "Start"}, {30, ""}, {31, "Next"}, {95, "Gr\x81\xE1" "e \xA8" "qu\x82?"}, {4000, ""}}},
        RoundTripCase{"Fifteen", 15, {{7, "a"}, {8, "b"}, {9, ""}, {100000, "far \xAE\xAF"}, {100001, ""}}},
        RoundTripCase{"Empty", 25, {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct FailureCase {
    const char* name;
    // An argument starting with "%" stands for that file name inside the test's folder.
    std::vector<std::string> args;  // "@" stands for the test's subtitle file
    int status;
    const char* message;
};

class IffsubFails : public Iffsub, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(IffsubFails, ReportsAndLeavesFilesAlone) {
    std::string file = m_dir.file("m.iff");
    auto bytes = makeLangFile({{"ENGL", makeRecords({{1, "x"}})}});
    subtitles::test::writeBytes(file, bytes);
    // 255 characters, one more than the 254 limit, with no blank line after the cue. The same file
    // also serves as something that is not a language file.
    writeText(m_dir.file("long.srt"), "1\n00:00:00,000 --> 00:00:01,000\n" + std::string(255, 'x') + "\n");
    writeText(m_dir.file("bad.srt"), "1\nnot a time\n");
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args)
        args.push_back(arg == "@" ? file : arg.rfind("%", 0) == 0 ? m_dir.file(arg.substr(1)) : arg);
    Outcome result = run(args);
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    // The language file is unchanged even when it was the import target.
    EXPECT_EQ(subtitles::test::readBytes(file), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IffsubFails,
    ::testing::Values(
        FailureCase{"NoCommand", {}, kExitUsage, "usage: iffsub langs FILE"},
        FailureCase{"UnknownCommand", {"show", "@"}, kExitUsage, "usage:"},
        FailureCase{"DumpWithoutLang", {"dump", "@"}, kExitUsage, "usage:"},
        FailureCase{"ShortCode", {"dump", "@", "--lang", "EN"}, kExitUsage, "four letters"},
        FailureCase{"BadFps", {"export", "@", "--lang", "ENGL", "--fps", "0", "-o", "%x.srt"}, kExitUsage, "--fps"},
        FailureCase{"MissingLanguage", {"dump", "@", "--lang", "SVEN"}, kExitFailed, "has no language 'SVEN'"},
        FailureCase{"NotSubtitles", {"langs", "%long.srt"}, kExitFailed, "is not valid subtitle file."},
        FailureCase{"TextTooLong", {"import", "%long.srt", "--lang", "ENGL", "--fps", "25", "-o", "@"}, kExitFailed,
                    "longer than 254"},
        FailureCase{"BadSrt", {"import", "%bad.srt", "--lang", "ENGL", "--fps", "25", "-o", "@"}, kExitFailed,
                    "line 2: expected 'start --> end'"},
        FailureCase{"UnknownOption", {"langs", "@", "--verbose"}, kExitUsage, "unknown option --verbose"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

#ifdef KELVRA_IFFSUB
TEST(IffsubProgram, ExitStatusAndOutput) {
    TempDir dir;
    std::string file = dir.file("m.iff");
    subtitles::test::writeBytes(file, makeLangFile({{"ENGL", {}}, {"DEUT", {}}}));
    std::string out = dir.file("out.txt");
    // Each path is wrapped in single quotes so the shell passes it as one word.
    std::string command = std::string("'") + KELVRA_IFFSUB + "' langs '" + file + "' > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    auto bytes = subtitles::test::readBytes(out);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ENGL\nDEUT\n");
    // Run with no arguments for the usage exit. Standard error is discarded so the test output
    // stays quiet.
    std::string usage = std::string("'") + KELVRA_IFFSUB + "' 2> /dev/null";
    // std::system returns a wait status, so WEXITSTATUS extracts the exit code before comparing
    // it.
    EXPECT_EQ(WEXITSTATUS(std::system(usage.c_str())), kExitUsage);
}
#endif

}  // namespace
}  // namespace kelvra::tools::iffsub
