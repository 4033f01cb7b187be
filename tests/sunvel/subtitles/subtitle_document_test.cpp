// Loading, switching languages, saving and the player's lock on the subtitle
// document, with files made and checked by the tests' own IFF code.
#include <gtest/gtest.h>

#include "sunvel/subtitles/subtitle_document.h"
#include "tests/sunvel/subtitles/iff_test_support.h"

namespace kelvra::subtitles {
namespace {

using testing::makeLangFile;
using testing::makeRecords;
using testing::parseLangFile;
using testing::RawChunk;
using testing::TempDir;

std::vector<std::string> codes(const std::vector<FourCC>& list) {
    std::vector<std::string> out;
    for (const FourCC& code : list) out.push_back(toString(code));
    return out;
}

class SubtitleDocumentTest : public ::testing::Test {
protected:
    std::string writeFile(const std::vector<std::uint8_t>& bytes, const std::string& name = "movie.iff") {
        std::string path = m_dir.file(name);
        testing::writeBytes(path, bytes);
        return path;
    }
    Status open(const std::string& path) {
        m_doc.setFileName(path);
        return m_doc.loadFile();
    }
    std::vector<RawChunk> savedChunks(const std::string& path) {
        auto chunks = parseLangFile(testing::readBytes(path));
        EXPECT_TRUE(chunks.has_value());
        return chunks.value_or(std::vector<RawChunk>{});
    }

    TempDir m_dir;
    SubtitleDocument m_doc;
};

TEST_F(SubtitleDocumentTest, EmptyLangGroupLoadsAsEnglish) {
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
    EXPECT_EQ(codes(m_doc.languages()), (std::vector<std::string>{"DEUT", "ENGL", "FRAN"}));
    EXPECT_EQ(codes(m_doc.fileLanguages()), (std::vector<std::string>{"FRAN", "DEUT", "ENGL"}));
    EXPECT_EQ(toString(m_doc.currentLanguage()), "DEUT");
    EXPECT_EQ(std::vector<std::uint8_t>(m_doc.list().records().begin(), m_doc.list().records().end()), deut);
    EXPECT_TRUE(m_doc.changedForPlayer());
}

TEST_F(SubtitleDocumentTest, OddSizedLanguageIsFollowedByItsPad) {
    auto odd = makeRecords({{1, "ab"}});  // 8 bytes: make it odd
    odd.push_back(0);
    odd[4] = 4;  // length counts the extra zero: 9 bytes in all
    ASSERT_TRUE(open(writeFile(makeLangFile({{"AAAA", odd}, {"BBBB", makeRecords({{2, "x"}})}}))));
    ASSERT_TRUE(m_doc.selectLanguage(makeFourCC("BBBB")));
    ASSERT_EQ(m_doc.list().decoded().size(), 1u);
    EXPECT_EQ(m_doc.list().decoded()[0], (SubtitleRecord{2, "x"}));
}

TEST_F(SubtitleDocumentTest, LanguageTheFileLacksKeepsTheRecords) {
    std::string path = writeFile(makeLangFile({{"ENGL", makeRecords({{5, "Hello"}})}}));
    ASSERT_TRUE(open(path));
    ASSERT_TRUE(m_doc.selectLanguage(makeFourCC("SVEN")));
    EXPECT_EQ(toString(m_doc.currentLanguage()), "SVEN");
    EXPECT_EQ(codes(m_doc.languages()), (std::vector<std::string>{"ENGL", "SVEN"}));
    ASSERT_EQ(m_doc.list().decoded().size(), 1u);
    ASSERT_TRUE(m_doc.save(path));
    auto chunks = savedChunks(path);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].id, "ENGL");
    EXPECT_EQ(chunks[1].id, "SVEN");
    EXPECT_EQ(chunks[0].data, chunks[1].data);
}

TEST_F(SubtitleDocumentTest, SaveWritesTheCurrentLanguageLast) {
    std::vector<std::uint8_t> first = makeRecords({{1, "one"}});
    std::vector<std::uint8_t> third = makeRecords({{3, "three"}, {4, "odd!"}});
    std::string path = writeFile(makeLangFile({{"AAAA", first}, {"BBBB", makeRecords({{2, "two"}})}, {"CCCC", third}}));
    ASSERT_TRUE(open(path));
    ASSERT_TRUE(m_doc.selectLanguage(makeFourCC("BBBB")));
    m_doc.list().clear();
    ASSERT_TRUE(m_doc.list().append(22, "edited"));
    m_doc.setModified(true);
    ASSERT_TRUE(m_doc.save(path));
    EXPECT_FALSE(m_doc.modified());
    auto chunks = savedChunks(path);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].id, "AAAA");
    EXPECT_EQ(chunks[0].data, first);
    EXPECT_EQ(chunks[1].id, "CCCC");
    EXPECT_EQ(chunks[1].data, third);
    EXPECT_EQ(chunks[2].id, "BBBB");
    EXPECT_EQ(chunks[2].data, makeRecords({{22, "edited"}}));
    EXPECT_EQ(m_dir.listing(), std::vector<std::string>{"movie.iff"});
}

TEST_F(SubtitleDocumentTest, EmptyListSavesAnEmptyChunkForAnUntitledDocument) {
    m_doc.setUntitled(true);
    ASSERT_TRUE(m_doc.loadFile());
    EXPECT_EQ(codes(m_doc.languages()), std::vector<std::string>{"ENGL"});
    EXPECT_EQ(m_doc.displayName(), "Untitled.iff");
    EXPECT_EQ(m_doc.editorTitle(), "Subtitle Editor - Untitled.iff [ENGL]");
    std::string path = m_dir.file("new.iff");
    ASSERT_TRUE(m_doc.save(path));
    EXPECT_FALSE(m_doc.untitled());
    EXPECT_EQ(m_doc.fileName(), path);
    EXPECT_EQ(m_doc.editorTitle(), "Subtitle Editor - new.iff [ENGL]");
    m_doc.close();
    EXPECT_EQ(m_doc.editorTitle(), "Subtitle Editor - ");
    auto chunks = savedChunks(path);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].id, "ENGL");
    EXPECT_TRUE(chunks[0].data.empty());
    EXPECT_EQ(testing::readBytes(path).size(), 20u);
}

TEST_F(SubtitleDocumentTest, SaveKeepsAnythingElseInTheGroup) {
    ByteWriter nested;
    testing::appendId(nested, "MISC");
    testing::appendChunk(nested, "DATA", {1, 2, 3});
    std::string path = writeFile(makeLangFile({{"FORM", nested.bytes()}, {"ENGL", makeRecords({{1, "a"}})}}));
    ASSERT_TRUE(open(path));
    EXPECT_EQ(codes(m_doc.languages()), std::vector<std::string>{"ENGL"});
    ASSERT_TRUE(m_doc.save(path));
    auto chunks = savedChunks(path);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].id, "FORM");
    EXPECT_EQ(chunks[0].data, nested.bytes());
}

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
    EXPECT_NE(loaded.error().message.find(GetParam().messagePart), std::string::npos) << loaded.error().message;
    EXPECT_FALSE(m_doc.fileOpen());
    EXPECT_TRUE(m_doc.list().empty());
    EXPECT_EQ(m_doc.list().lookUp(0, true), nullptr);
    SubtitleList* list = nullptr;
    bool changed = false;
    EXPECT_FALSE(m_doc.LockSubtitles(list, changed));
}

std::vector<std::uint8_t> recordPastChunk() {
    auto records = makeRecords({{1, "abc"}});
    records[4] = 9;
    return makeLangFile({{"ENGL", records}});
}

std::vector<std::uint8_t> oversizedLanguage() {
    return makeLangFile({{"ENGL", std::vector<std::uint8_t>(kMaxRecordBytes + 2, 0)}});
}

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
    EXPECT_NE(loaded.error().message.find("(error 4609)"), std::string::npos);
}

TEST_F(SubtitleDocumentTest, BrokenSecondLanguageEmptiesTheListOnly) {
    auto bad = makeRecords({{1, "abc"}});
    bad[4] = 200;
    std::string path = writeFile(makeLangFile({{"AAAA", makeRecords({{1, "ok"}})}, {"BBBB", bad}}));
    ASSERT_TRUE(open(path));
    EXPECT_FALSE(m_doc.list().empty());
    EXPECT_FALSE(m_doc.selectLanguage(makeFourCC("BBBB")));
    EXPECT_TRUE(m_doc.list().empty());
    EXPECT_TRUE(m_doc.selectLanguage(makeFourCC("AAAA")));
    EXPECT_EQ(m_doc.list().decoded().size(), 1u);
}

TEST_F(SubtitleDocumentTest, LockHandsOutTheChangedFlagOnce) {
    SubtitleList* list = nullptr;
    bool changed = false;
    EXPECT_FALSE(m_doc.LockSubtitles(list, changed));  // no document
    ASSERT_TRUE(open(writeFile(makeLangFile({{"ENGL", makeRecords({{3, "x"}})}}))));
    ASSERT_TRUE(m_doc.LockSubtitles(list, changed));
    EXPECT_EQ(list, &m_doc.list());
    EXPECT_TRUE(changed);
    m_doc.UnlockSubtitles();
    ASSERT_TRUE(m_doc.LockSubtitles(list, changed));
    EXPECT_FALSE(changed);
    m_doc.UnlockSubtitles();
    m_doc.close();
    EXPECT_FALSE(m_doc.LockSubtitles(list, changed));
    m_doc.setUntitled(true);
    ASSERT_TRUE(m_doc.LockSubtitles(list, changed));
    EXPECT_TRUE(changed);  // Close marked it
    m_doc.UnlockSubtitles();
}

TEST_F(SubtitleDocumentTest, NestedEditorStepsTakeTheTokenOnce) {
    ASSERT_TRUE(open(writeFile(makeLangFile({{"AAAA", {}}, {"BBBB", makeRecords({{1, "b"}})}}))));
    {
        SubtitleDocument::EditorHold outer(m_doc);
        EXPECT_TRUE(m_doc.held());
        // Would wait forever if it took the token again.
        ASSERT_TRUE(m_doc.selectLanguage(makeFourCC("BBBB")));
        ASSERT_TRUE(m_doc.loadFile());
        EXPECT_TRUE(m_doc.held());
    }
    EXPECT_FALSE(m_doc.held());
    SubtitleList* list = nullptr;
    bool changed = false;
    ASSERT_TRUE(m_doc.LockSubtitles(list, changed));
    m_doc.UnlockSubtitles();
}

}  // namespace
}  // namespace kelvra::subtitles
