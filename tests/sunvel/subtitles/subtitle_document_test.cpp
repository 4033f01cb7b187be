// Loading, switching languages, saving and the player's lock on the subtitle
// document, with files made and checked by the tests' own IFF code.
#include <gtest/gtest.h>

#include "sunvel/subtitles/subtitle_document.h"
#include "tests/sunvel/subtitles/iff_test_support.h"

namespace kelvra::sunvel::subtitles {
namespace {

using test::makeLangFile;
using test::makeRecords;
using test::parseLangFile;
using test::RawChunk;
using test::TempDir;

// Turns FourCC codes into strings so that lists compare and print readably.
std::vector<std::string> codes(const std::vector<FourCC>& list) {
    std::vector<std::string> out;
    for (const FourCC& code : list) out.push_back(toString(code));
    return out;
}

// Each test gets a fresh temporary directory and a fresh document.
class SubtitleDocumentTest : public ::testing::Test {
protected:
    // Files default to movie.iff, the name the damage reports below expect.
    std::string writeFile(const std::vector<std::uint8_t>& bytes, const std::string& name = "movie.iff") {
        std::string path = m_dir.file(name);
        test::writeBytes(path, bytes);
        return path;
    }
    Status open(const std::string& path) {
        // The name must be set before loadFile, which reads the file under that name.
        m_doc.setFileName(path);
        return m_doc.loadFile();
    }
    std::vector<RawChunk> savedChunks(const std::string& path) {
        // Saved files are read back with the tests' own IFF parser, not the document's. A file it
        // cannot parse fails the test and yields no chunks, so later size checks fail instead of
        // indexing into nothing.
        auto chunks = parseLangFile(test::readBytes(path));
        EXPECT_TRUE(chunks.has_value());
        return chunks.value_or(std::vector<RawChunk>{});
    }

    TempDir m_dir;
    SubtitleDocument m_doc;
};

TEST_F(SubtitleDocumentTest, EmptyLangGroupLoadsAsEnglish) {
    // A FORM of size 4 holding only the LANG type is a group with no chunks. It still opens, with
    // ENGL as its single language and an empty, unmodified list.
    ASSERT_TRUE(open(writeFile({'F', 'O', 'R', 'M', 0, 0, 0, 4, 'L', 'A', 'N', 'G'})));
    EXPECT_EQ(codes(m_doc.languages()), std::vector<std::string>{"ENGL"});
    EXPECT_EQ(toString(m_doc.currentLanguage()), "ENGL");
    EXPECT_TRUE(m_doc.list().empty());
    EXPECT_TRUE(m_doc.fileOpen());
    EXPECT_FALSE(m_doc.modified());
}

TEST_F(SubtitleDocumentTest, LoadsTheAlphabeticallyFirstLanguage) {
    auto deut = makeRecords({{10, "Hallo"}, {20, ""}});
    ASSERT_TRUE(open(writeFile(makeLangFile({{"FRAN", makeRecords({{1, "Salut"}})}, {"DEUT", deut}, {"ENGL", {}}}))));
    // languages() is sorted and fileLanguages() keeps file order. The current language is the
    // first sorted one, DEUT, not the first in the file.
    EXPECT_EQ(codes(m_doc.languages()), (std::vector<std::string>{"DEUT", "ENGL", "FRAN"}));
    EXPECT_EQ(codes(m_doc.fileLanguages()), (std::vector<std::string>{"FRAN", "DEUT", "ENGL"}));
    EXPECT_EQ(toString(m_doc.currentLanguage()), "DEUT");
    // The list holds the chunk's bytes exactly as stored.
    EXPECT_EQ(std::vector<std::uint8_t>(m_doc.list().records().begin(), m_doc.list().records().end()), deut);
    // Loading marks the list as changed for the player.
    EXPECT_TRUE(m_doc.changedForPlayer());
}

TEST_F(SubtitleDocumentTest, OddSizedLanguageIsFollowedByItsPad) {
    auto odd = makeRecords({{1, "ab"}});  // 8 bytes: make it odd
    odd.push_back(0);
    // The length byte covers the text and its closing zeros, so 4 takes in the added zero. A
    // 9-byte chunk is followed by an IFF pad byte, and BBBB is found only if the reader steps over
    // it.
    odd[4] = 4;  // length counts the extra zero: 9 bytes in all
    ASSERT_TRUE(open(writeFile(makeLangFile({{"AAAA", odd}, {"BBBB", makeRecords({{2, "x"}})}}))));
    ASSERT_TRUE(m_doc.selectLanguage(makeFourCC("BBBB")));
    ASSERT_EQ(m_doc.list().decoded().size(), 1u);
    EXPECT_EQ(m_doc.list().decoded()[0], (SubtitleRecord{2, "x"}));
}

TEST_F(SubtitleDocumentTest, LanguageTheFileLacksKeepsTheRecords) {
    std::string path = writeFile(makeLangFile({{"ENGL", makeRecords({{5, "Hello"}})}}));
    ASSERT_TRUE(open(path));
    // Choosing a code the file lacks keeps the current records and adds the code to the languages.
    ASSERT_TRUE(m_doc.selectLanguage(makeFourCC("SVEN")));
    EXPECT_EQ(toString(m_doc.currentLanguage()), "SVEN");
    EXPECT_EQ(codes(m_doc.languages()), (std::vector<std::string>{"ENGL", "SVEN"}));
    ASSERT_EQ(m_doc.list().decoded().size(), 1u);
    ASSERT_TRUE(m_doc.save(path));
    auto chunks = savedChunks(path);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].id, "ENGL");
    EXPECT_EQ(chunks[1].id, "SVEN");
    // Save writes the new code as a chunk of its own, holding the same bytes as ENGL.
    EXPECT_EQ(chunks[0].data, chunks[1].data);
}

TEST_F(SubtitleDocumentTest, SaveWritesTheCurrentLanguageLast) {
    std::vector<std::uint8_t> first = makeRecords({{1, "one"}});
    std::vector<std::uint8_t> third = makeRecords({{3, "three"}, {4, "odd!"}});
    std::string path = writeFile(makeLangFile({{"AAAA", first}, {"BBBB", makeRecords({{2, "two"}})}, {"CCCC", third}}));
    ASSERT_TRUE(open(path));
    // Only BBBB, the current language, is edited; the other two must reach the file unchanged.
    ASSERT_TRUE(m_doc.selectLanguage(makeFourCC("BBBB")));
    m_doc.list().clear();
    ASSERT_TRUE(m_doc.list().append(22, "edited"));
    m_doc.setModified(true);
    ASSERT_TRUE(m_doc.save(path));
    // A successful save clears the modified flag.
    EXPECT_FALSE(m_doc.modified());
    EXPECT_EQ(savedChunks(path),
              (std::vector<RawChunk>{{"AAAA", first}, {"CCCC", third}, {"BBBB", makeRecords({{22, "edited"}})}}));
    // Save leaves no other file behind in the directory.
    EXPECT_EQ(m_dir.listing(), std::vector<std::string>{"movie.iff"});
}

TEST_F(SubtitleDocumentTest, EmptyListSavesAnEmptyChunkForAnUntitledDocument) {
    m_doc.setUntitled(true);
    // An untitled document loads without reading a file, as ENGL with an empty list.
    ASSERT_TRUE(m_doc.loadFile());
    EXPECT_EQ(codes(m_doc.languages()), std::vector<std::string>{"ENGL"});
    EXPECT_EQ(m_doc.displayName(), "Untitled.iff");
    EXPECT_EQ(m_doc.editorTitle(), "Subtitle Editor - Untitled.iff [ENGL]");
    std::string path = m_dir.file("new.iff");
    ASSERT_TRUE(m_doc.save(path));
    // Saving adopts the path and ends the untitled state, which the title then shows.
    EXPECT_FALSE(m_doc.untitled());
    EXPECT_EQ(m_doc.fileName(), path);
    EXPECT_EQ(m_doc.editorTitle(), "Subtitle Editor - new.iff [ENGL]");
    m_doc.close();
    // After close, the title has no name and no language.
    EXPECT_EQ(m_doc.editorTitle(), "Subtitle Editor - ");
    auto chunks = savedChunks(path);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].id, "ENGL");
    EXPECT_TRUE(chunks[0].data.empty());
    // FORM, its size, LANG, ENGL and the chunk's size take four bytes each: 20 bytes with no data.
    EXPECT_EQ(test::readBytes(path).size(), 20u);
}

TEST_F(SubtitleDocumentTest, SaveKeepsAnythingElseInTheGroup) {
    ByteWriter nested;
    test::appendId(nested, "MISC");
    test::appendChunk(nested, "DATA", {1, 2, 3});
    // A nested FORM sits in the group beside the language.
    std::string path = writeFile(makeLangFile({{"FORM", nested.bytes()}, {"ENGL", makeRecords({{1, "a"}})}}));
    ASSERT_TRUE(open(path));
    // The nested group is not counted as a language.
    EXPECT_EQ(codes(m_doc.languages()), std::vector<std::string>{"ENGL"});
    ASSERT_TRUE(m_doc.save(path));
    auto chunks = savedChunks(path);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].id, "FORM");
    // It is written back byte for byte, ahead of ENGL.
    EXPECT_EQ(chunks[0].data, nested.bytes());
}

// A file that must not open, and a part of the message the failure must contain.
struct RefusedFile {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* messagePart;
};

class SubtitleDocumentRefuses : public SubtitleDocumentTest, public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(SubtitleDocumentRefuses, LoadFailsWithAnEmptyList) {
    std::string path = writeFile(GetParam().bytes);
    auto loaded = open(path);
    ASSERT_FALSE(loaded);
    // messagePart need only appear somewhere in the message.
    EXPECT_NE(loaded.error().message.find(GetParam().messagePart), std::string::npos) << loaded.error().message;
    // A failed load leaves no file open, an empty list, no record found at frame 0, and the
    // player's lock refused.
    EXPECT_FALSE(m_doc.fileOpen());
    EXPECT_TRUE(m_doc.list().empty());
    EXPECT_EQ(m_doc.list().lookUp(0, true), nullptr);
    SubtitleList* list = nullptr;
    bool changed = false;
    EXPECT_FALSE(m_doc.LockSubtitles(list, changed));
}

std::vector<std::uint8_t> recordPastChunk() {
    auto records = makeRecords({{1, "abc"}});
    // The record needs a length byte of 4 ("abc" and its zero); 9 claims bytes beyond the chunk.
    records[4] = 9;
    return makeLangFile({{"ENGL", records}});
}

std::vector<std::uint8_t> oversizedLanguage() {
    // Zero bytes, two more than kMaxRecordBytes.
    return makeLangFile({{"ENGL", std::vector<std::uint8_t>(kMaxRecordBytes + 2, 0)}});
}

// Text that is not IFF, a FORM of another type and an empty file all give the same "is not valid
// subtitle file." message.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubtitleDocumentRefuses,
    ::testing::Values(
        RefusedFile{"NotIff", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}, "is not valid subtitle file."},
        RefusedFile{"NoLangGroup", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'X', 'X', 'X', 'X'}, "is not valid subtitle file."},
        RefusedFile{"Empty", {}, "is not valid subtitle file."},
        RefusedFile{"RecordPastChunk", recordPastChunk(), "run past its language chunk"},
        RefusedFile{"LanguageTooLarge", oversizedLanguage(), "more than the 299996"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SubtitleDocumentTest, MissingFileFailsWithTheFileLayersText) {
    auto loaded = open(m_dir.file("absent.iff"));
    ASSERT_FALSE(loaded);
    // The message carries the file layer's own error text and number.
    EXPECT_NE(loaded.error().message.find("(error 4609)"), std::string::npos);
}

// Overwrites byte 4, the first record's length byte.
std::vector<std::uint8_t> lengthByte(std::vector<std::uint8_t> records, std::uint8_t length) {
    records[4] = length;
    return records;
}

std::vector<std::uint8_t> unterminated() {
    // Replaces the second record's closing zero with 'd', leaving its text unterminated. The first
    // record takes 8 bytes, so the second starts at byte 8.
    auto records = makeRecords({{1, "ok"}, {2, "abc"}});
    records.back() = 'd';
    return records;
}

struct MalformedCase {
    const char* name;
    std::vector<std::uint8_t> records;
    const char* detail;
};

class MalformedLanguage : public SubtitleDocumentTest, public ::testing::WithParamInterface<MalformedCase> {};

// Switching to a language whose records are malformed would leave its code
// current with an empty list, which Save would then write over the file's
// data: the switch is refused and nothing changes.
TEST_P(MalformedLanguage, SwitchIsRefusedAndSaveKeepsItsBytes) {
    auto good = makeRecords({{1, "ok"}});
    auto other = makeRecords({{7, "seven"}});
    std::string path = writeFile(makeLangFile({{"AAAA", good}, {"BBBB", GetParam().records}, {"CCCC", other}}));
    ASSERT_TRUE(open(path));
    // AAAA, first in sorted order, loads, and BBBB's damage is not reported at open.
    EXPECT_TRUE(m_doc.damageReport().empty());
    auto refused = m_doc.selectLanguage(makeFourCC("BBBB"));
    ASSERT_FALSE(refused);
    const std::string& message = refused.error().message;
    // The first line names the refused code and the code that stays; the detail with path and
    // language follows further on.
    EXPECT_EQ(message.substr(0, message.find('\n')), "Language 'BBBB' cannot be loaded; 'AAAA' stays selected.");
    EXPECT_NE(message.find(path + ": language 'BBBB': " + GetParam().detail), std::string::npos) << message;
    // The refusal changes neither the current code nor its records.
    EXPECT_EQ(toString(m_doc.currentLanguage()), "AAAA");
    EXPECT_EQ(std::vector<std::uint8_t>(m_doc.list().records().begin(), m_doc.list().records().end()), good);
    // Another language still loads, and Save keeps the refused one as it was.
    ASSERT_TRUE(m_doc.selectLanguage(makeFourCC("CCCC")));
    m_doc.list().clear();
    ASSERT_TRUE(m_doc.list().append(8, "eight"));
    ASSERT_TRUE(m_doc.save(path));
    // BBBB is written back with its malformed bytes untouched, and CCCC, the current language,
    // goes last.
    EXPECT_EQ(savedChunks(path), (std::vector<RawChunk>{{"AAAA", good},
                                                         {"BBBB", GetParam().records},
                                                         {"CCCC", makeRecords({{8, "eight"}})}}));
}

// Byte offsets count from the start of the language's data. A length byte of 200 asks for more
// text than the chunk holds, and a length byte of 0 is refused outright.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedLanguage,
    ::testing::Values(
        MalformedCase{"RunsPast", lengthByte(makeRecords({{1, "abc"}}), 200),
                      "subtitle record 1 at byte 0 has more text bytes than are left"},
        MalformedCase{"ZeroLength", lengthByte(makeRecords({{1, ""}, {2, "x"}}), 0),
                      "subtitle record 1 at byte 0 has a length byte of 0"},
        MalformedCase{"NoClosingZero", unterminated(), "subtitle record 2 at byte 8 has no closing zero byte"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SubtitleDocumentTest, DamagedFirstLanguageIsPassedOverAndNamed) {
    // AAAA sorts first but cannot load, so DEUT is chosen and the report names AAAA's damage.
    auto bad = lengthByte(makeRecords({{1, "x"}}), 0);
    auto deut = makeRecords({{3, "drei"}});
    std::string path = writeFile(makeLangFile({{"AAAA", bad}, {"DEUT", deut}}));
    ASSERT_TRUE(open(path));
    EXPECT_EQ(toString(m_doc.currentLanguage()), "DEUT");
    EXPECT_EQ(std::vector<std::uint8_t>(m_doc.list().records().begin(), m_doc.list().records().end()), deut);
    EXPECT_EQ(m_doc.damageReport(), path + ": language 'AAAA': subtitle record 1 at byte 0 has a length byte of 0");
}

TEST_F(SubtitleDocumentTest, FileWithNoLanguageThatLoadsIsRefused) {
    // When no language loads, the file is refused, with the not-valid line first and the damage
    // detail second. Nothing is left open or reported.
    std::string path = writeFile(makeLangFile({{"AAAA", lengthByte(makeRecords({{1, "x"}}), 0)}}));
    auto loaded = open(path);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().message,
              path + " is not valid subtitle file.\n" + path +
                  ": language 'AAAA': subtitle record 1 at byte 0 has a length byte of 0");
    EXPECT_FALSE(m_doc.fileOpen());
    EXPECT_TRUE(m_doc.damageReport().empty());
}

// A copy that stopped early: the languages before the cut load whole, the cut
// one its whole records, the user is told, and Save writes a sound file that
// keeps all of it.
struct CutCase {
    const char* name;
    std::size_t drop;             // bytes cut off the end of the file
    int lastWholeRecords;         // of the last language's three; -1: its header is gone too
    // A part of the damage report this cut must produce.
    const char* report;
};

class CutShortFile : public SubtitleDocumentTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutShortFile, OpensWithWhatIsThereAndSavesIt) {
    auto first = makeRecords({{1, "one"}, {2, ""}});
    auto second = makeRecords({{3, "two"}});
    std::vector<std::pair<std::uint32_t, std::string>> lastRecords = {{10, "alpha"}, {20, "beta"}, {30, "gamma"}};
    auto bytes = makeLangFile({{"AAAA", first}, {"MMMM", second}, {"ZULU", makeRecords(lastRecords)}});
    // Cutting 3 leaves 29 of ZULU's 32 data bytes: alpha (11) and beta (10) whole, and 8 bytes of
    // gamma. Cutting 36 takes all 32 data bytes and the 4-byte size, leaving ZULU without a
    // header.
    bytes.resize(bytes.size() - GetParam().drop);
    std::string path = writeFile(bytes);
    // Opening still succeeds, with the damage reported.
    ASSERT_TRUE(open(path));
    EXPECT_NE(m_doc.damageReport().find(GetParam().report), std::string::npos) << m_doc.damageReport();
    // AAAA, the first sorted language, loads whole.
    EXPECT_EQ(std::vector<std::uint8_t>(m_doc.list().records().begin(), m_doc.list().records().end()), first);
    const bool lastListed = GetParam().lastWholeRecords >= 0;
    std::vector<std::string> languages = {"AAAA", "MMMM"};
    // ZULU is listed only while its chunk header survives.
    if (lastListed) languages.push_back("ZULU");
    EXPECT_EQ(codes(m_doc.languages()), languages);
    std::vector<std::uint8_t> kept;
    if (lastListed) {
        ASSERT_TRUE(m_doc.selectLanguage(makeFourCC("ZULU")));
        // The whole records before the cut, rebuilt for comparison.
        kept = makeRecords({lastRecords.begin(), lastRecords.begin() + GetParam().lastWholeRecords});
        EXPECT_EQ(std::vector<std::uint8_t>(m_doc.list().records().begin(), m_doc.list().records().end()), kept);
    }

    // Saving another language copies the cut one's whole records.
    ASSERT_TRUE(m_doc.selectLanguage(makeFourCC("MMMM")));
    ASSERT_TRUE(m_doc.save(path));
    auto chunks = savedChunks(path);
    // Each listed language is saved: AAAA first, then ZULU with only its whole records, then MMMM,
    // the current one, last.
    ASSERT_EQ(chunks.size(), languages.size());
    EXPECT_EQ(chunks[0].data, first);
    if (lastListed) {
        EXPECT_EQ(chunks[1].id, "ZULU");
        EXPECT_EQ(chunks[1].data, kept);
    }
    EXPECT_EQ(chunks.back().id, "MMMM");
    EXPECT_EQ(chunks.back().data, second);
    // A successful save clears the damage report.
    EXPECT_TRUE(m_doc.damageReport().empty());
}

// The last language holds 32 bytes: records of 11, 10 and 11 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CutShortFile,
    ::testing::Values(CutCase{"InTheLastRecord", 3, 2, "'ZULU', does (29 of its 32 bytes are there)"},
                      CutCase{"AfterTheFirstRecord", 21, 1, "'ZULU', does (11 of its 32 bytes"},
                      CutCase{"InTheFirstRecord", 30, 0, "'ZULU', does (2 of its 32 bytes"},
                      CutCase{"InTheLanguagesHeader", 36, -1, "movie.iff ends 36 bytes before the end its header gives"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SubtitleDocumentTest, MissingLastPadByteIsNoDamage) {
    auto odd = makeRecords({{1, "ab"}});  // 8 bytes
    odd.push_back(0);
    odd[4] = 4;  // 9 bytes: the chunk needs a pad byte
    auto bytes = makeLangFile({{"ENGL", odd}});
    bytes.pop_back();  // the pad, which the group's size still counts
    std::string path = writeFile(bytes);
    // The group's size still counts the missing pad, yet this is not treated as damage.
    ASSERT_TRUE(open(path));
    EXPECT_TRUE(m_doc.damageReport().empty()) << m_doc.damageReport();
    EXPECT_EQ(std::vector<std::uint8_t>(m_doc.list().records().begin(), m_doc.list().records().end()), odd);
    ASSERT_TRUE(m_doc.save(path));
    // Save writes the file back whole, pad included.
    EXPECT_EQ(test::readBytes(path), makeLangFile({{"ENGL", odd}}));
}

TEST_F(SubtitleDocumentTest, FileCutAfterOpeningIsNotSavedOverUnseen) {
    auto bytes = makeLangFile({{"AAAA", makeRecords({{1, "a"}})}, {"BBBB", makeRecords({{2, "bb"}, {3, "ccc"}})}});
    std::string path = writeFile(bytes);
    ASSERT_TRUE(open(path));
    // The file is cut on disk after it was opened.
    bytes.resize(bytes.size() - 4);
    test::writeBytes(path, bytes);
    auto saved = m_doc.save(path);
    // Save refuses, and the cut file is left exactly as it was.
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().message.find("has been cut short since it was opened"), std::string::npos);
    EXPECT_EQ(test::readBytes(path), bytes);
}

// A file whose load fails, and whether a line of detail follows the quoted message.
struct MessageCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool detail;  // a line of our own follows the quoted message
};

class NotValidMessage : public SubtitleDocumentTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(NotValidMessage, IsExactWithDetailBelow) {
    std::string path = writeFile(GetParam().bytes);
    auto loaded = open(path);
    ASSERT_FALSE(loaded);
    const std::string& message = loaded.error().message;
    // The failure text quotes this sentence exactly; any detail starts on the next line.
    const std::string quotedMessage = path + " is not valid subtitle file.";
    if (!GetParam().detail) {
        EXPECT_EQ(message, quotedMessage);
    } else {
        EXPECT_EQ(message.substr(0, quotedMessage.size() + 1), quotedMessage + "\n");
        EXPECT_GT(message.size(), quotedMessage.size() + 1);
    }
}

// In ChunkPastItsGroup, the FORM's size of 14 covers LANG, ENGL's 8-byte header and 2 bytes, but
// ENGL claims 9 bytes of data.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotValidMessage,
    ::testing::Values(MessageCase{"PlainText", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}, false},
                      MessageCase{"OtherForm", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'X', 'X', 'X', 'X'}, false},
                      MessageCase{"LanguageTooLarge", oversizedLanguage(), true},
                      MessageCase{"ChunkPastItsGroup", {'F', 'O', 'R', 'M', 0, 0, 0, 14, 'L', 'A', 'N', 'G', 'E', 'N',
                                                        'G', 'L', 0, 0, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0},
                                  true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SubtitleDocumentTest, LockHandsOutTheChangedFlagOnce) {
    SubtitleList* list = nullptr;
    bool changed = false;
    EXPECT_FALSE(m_doc.LockSubtitles(list, changed));  // no document
    ASSERT_TRUE(open(writeFile(makeLangFile({{"ENGL", makeRecords({{3, "x"}})}}))));
    ASSERT_TRUE(m_doc.LockSubtitles(list, changed));
    // The lock hands out the document's own list.
    EXPECT_EQ(list, &m_doc.list());
    // The first lock after loading reports a change. Taking it clears the flag, so the next lock
    // reports none.
    EXPECT_TRUE(changed);
    m_doc.UnlockSubtitles();
    ASSERT_TRUE(m_doc.LockSubtitles(list, changed));
    EXPECT_FALSE(changed);
    m_doc.UnlockSubtitles();
    m_doc.close();
    // After close, the lock is refused until a document exists again.
    EXPECT_FALSE(m_doc.LockSubtitles(list, changed));
    m_doc.setUntitled(true);
    // An untitled document can be locked again.
    ASSERT_TRUE(m_doc.LockSubtitles(list, changed));
    EXPECT_TRUE(changed);  // Close marked it
    m_doc.UnlockSubtitles();
}

TEST_F(SubtitleDocumentTest, NestedEditorStepsTakeTheTokenOnce) {
    ASSERT_TRUE(open(writeFile(makeLangFile({{"AAAA", {}}, {"BBBB", makeRecords({{1, "b"}})}}))));
    {
        // EditorHold takes the document's token for the scope and gives it back on leaving.
        SubtitleDocument::EditorHold outer(m_doc);
        EXPECT_TRUE(m_doc.held());
        // Would wait forever if it took the token again.
        ASSERT_TRUE(m_doc.selectLanguage(makeFourCC("BBBB")));
        // Reloading inside the hold keeps it held.
        ASSERT_TRUE(m_doc.loadFile());
        EXPECT_TRUE(m_doc.held());
    }
    // Leaving the scope releases the token.
    EXPECT_FALSE(m_doc.held());
    SubtitleList* list = nullptr;
    bool changed = false;
    // With the token back, the player's lock succeeds.
    ASSERT_TRUE(m_doc.LockSubtitles(list, changed));
    m_doc.UnlockSubtitles();
}

}  // namespace
}  // namespace kelvra::sunvel::subtitles
