// The chunk-file layer against an independent IFF writer and reader.
#include <gtest/gtest.h>

#include "sunvel/subtitles/chunk_file.h"
#include "tests/sunvel/subtitles/iff_test_support.h"

namespace kelvra::sunvel::subtitles {
namespace {

using test::makeLangFile;
using test::parseLangFile;
using test::RawChunk;
using test::TempDir;

// Copies the characters as bytes with no terminator. A string literal converted to std::string
// stops at its first '\0'.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Writes one LANG group holding an empty chunk and odd-length chunks, then reads the result back
// with the separate reader, which accepts only an exact layout.
TEST(ChunkFileWrite, ChunksAndGroupsReadBackByIndependentReader) {
    TempDir dir;
    std::string name = dir.file("out.iff");
    {
        ChunkFile file;
        ASSERT_TRUE(file.open(name, OpenMode::Create));
        ASSERT_TRUE(file.beginGroup(makeFourCC("LANG")));
        for (const char* text : {"abc", "", "four", "x"}) {
            // The empty text cannot serve as an id, so its chunk is written as "NONE". The
            // three-letter "abc" reads back as "abc ".
            ASSERT_TRUE(file.beginChunk(makeFourCC(text[0] ? text : "NONE")));
            ASSERT_TRUE(file.write(text, std::char_traits<char>::length(text)));
            ASSERT_TRUE(file.endChunk());
            // After each endChunk the position is even: the 3- and 1-byte chunks are followed by a
            // pad byte.
            EXPECT_EQ(file.position() % 2, 0u);
        }
        ASSERT_TRUE(file.endGroup());
        ASSERT_TRUE(file.close());
    }
    auto chunks = parseLangFile(test::readBytes(name));
    ASSERT_TRUE(chunks.has_value());
    ASSERT_EQ(chunks->size(), 4u);
    EXPECT_EQ((*chunks)[0].id, "abc ");
    EXPECT_EQ((*chunks)[0].data, bytesOf("abc"));
    EXPECT_EQ((*chunks)[1].id, "NONE");
    EXPECT_TRUE((*chunks)[1].data.empty());
    EXPECT_EQ((*chunks)[2].data, bytesOf("four"));
    EXPECT_EQ((*chunks)[3].data, bytesOf("x"));
}

// A 3-byte JUNK chunk (8 header + 3 data + 1 pad = 12 bytes) sits ahead of the group, so the group
// starts at offset 12.
TEST(ChunkFileRead, WalksPastOddChunksAndTheirPads) {
    TempDir dir;
    std::string name = dir.file("in.iff");
    ByteWriter out;
    test::appendChunk(out, "JUNK", bytesOf("odd"));  // ahead of the group, odd
    auto form = makeLangFile({{"AAAA", bytesOf("1")}, {"BBBB", bytesOf("22")}, {"CCCC", bytesOf("333")}});
    out.writeBytes(form);
    test::writeBytes(name, out.bytes());

    ChunkFile file;
    ASSERT_TRUE(file.open(name, OpenMode::ReadOnly));
    auto group = file.findGroup(kLangFormType, false);
    ASSERT_TRUE(group && *group);
    EXPECT_EQ(file.groups().size(), 1u);
    EXPECT_EQ(file.groups().back().start, 12u);
    // The order C, A, B shows that a search with `false` also finds chunks that lie before the
    // current one.
    for (const char* id : {"CCCC", "AAAA", "BBBB"}) {
        auto found = file.findChunk(makeFourCC(id), false);
        ASSERT_TRUE(found && *found) << id;
        EXPECT_EQ(toString(file.currentChunk().id), id);
        // Four bytes are enough, since every chunk here holds at most 3.
        char data[4] = {};
        auto got = file.read(data, file.currentChunk().size);
        ASSERT_TRUE(got);
        EXPECT_EQ(std::string(data, *got), std::string(file.currentChunk().size, id[0] == 'A' ? '1' : id[0] == 'B' ? '2' : '3'));
    }
    auto missing = file.findChunk(makeFourCC("DDDD"), false);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
    // A failed walk leaves the last chunk current.
    EXPECT_EQ(toString(file.currentChunk().id), "BBBB");
    // With `true` the walk carries on from the current BBBB and finds the CCCC that follows it.
    auto next = file.findChunk(makeFourCC("CCCC"), true);
    ASSERT_TRUE(next && *next);
}

// A FORM of type XXXX (8 header + 4 type = 12 bytes) comes first. findGroup must step over it and
// stop at the LANG group at offset 12.
TEST(ChunkFileRead, FindGroupSkipsChunksOfOtherTypes) {
    TempDir dir;
    std::string name = dir.file("in.iff");
    ByteWriter out;
    ByteWriter other;
    test::appendId(other, "XXXX");
    test::appendChunk(out, "FORM", other.bytes());
    out.writeBytes(makeLangFile({}));
    test::writeBytes(name, out.bytes());
    ChunkFile file;
    ASSERT_TRUE(file.open(name, OpenMode::ReadOnly));
    auto group = file.findGroup(kLangFormType, false);
    ASSERT_TRUE(group && *group);
    EXPECT_EQ(file.groups().back().start, 12u);
    // The LANG group is empty, so reading a chunk header succeeds but reports that there is none.
    auto inside = file.readChunkHeader();
    ASSERT_TRUE(inside);
    EXPECT_FALSE(*inside);
}

struct DamagedCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // For a nonzero failure, the error message must contain "(error N)" with that number.
    int failure;  // 0: the walk simply finds nothing
};

class ChunkFileDamaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(ChunkFileDamaged, FindGroupReportsOrFindsNothing) {
    TempDir dir;
    std::string name = dir.file("bad.iff");
    test::writeBytes(name, GetParam().bytes);
    ChunkFile file;
    ASSERT_TRUE(file.open(name, OpenMode::ReadOnly));
    auto group = file.findGroup(kLangFormType, false);
    // Zero means a successful result holding false; otherwise the result must be an error.
    if (GetParam().failure == 0) {
        ASSERT_TRUE(group);
        EXPECT_FALSE(*group);
    } else {
        ASSERT_FALSE(group);
        EXPECT_NE(group.error().message.find("(error " + std::to_string(GetParam().failure) + ")"), std::string::npos)
            << group.error().message;
    }
    // Whether the search found nothing or failed, the file is left at position 0.
    EXPECT_EQ(file.position(), 0u);
}

// Overwrites bytes 4..7, the big-endian size field of the first chunk, with `size`.
std::vector<std::uint8_t> withSize(std::vector<std::uint8_t> bytes, std::uint32_t size) {
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(size >> (8 * (3 - i)));
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChunkFileDamaged,
    ::testing::Values(DamagedCase{"Empty", {}, 0}, DamagedCase{"ShortOfAHeader", bytesOf("FORM\0\0"), 0},
                      // Its first "size" reaches far past the end, as a cut file's would.
                      DamagedCase{"TextFile", bytesOf("Hello, this is plain text\n"), 0},
                      DamagedCase{"FormWithoutType", withSize(bytesOf(std::string("FORM\0\0\0\0LA", 10)), 2),
                                  static_cast<int>(ChunkFileFailure::TruncatedHeader)}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A copy that stopped early: the group and its last chunk reach past the end
// of the file; the walk keeps what is there.
TEST(ChunkFileCutShort, GroupAndLastChunkAreFoundWithWhatIsThere) {
    // The group itself must still be found, and it must report that it runs past the end of the
    // file.
    TempDir dir;
    std::string name = dir.file("cut.iff");
    // The group is 8 (FORM header) + 4 (LANG) + 12 (AAAA with pad) + 14 (BBBB) = 38 bytes.
    // Dropping 4 leaves 34.
    auto bytes = makeLangFile({{"AAAA", {1, 2, 3}}, {"BBBB", {4, 5, 6, 7, 8, 9}}});
    bytes.resize(bytes.size() - 4);  // BBBB keeps 2 of its 6 bytes
    test::writeBytes(name, bytes);
    ChunkFile file;
    ASSERT_TRUE(file.open(name, OpenMode::ReadOnly));
    auto group = file.findGroup(kLangFormType, false);
    ASSERT_TRUE(group && *group);
    EXPECT_TRUE(file.isCutShort(file.groups().back()));
    auto first = file.findChunk(makeFourCC("AAAA"), false);
    ASSERT_TRUE(first && *first);
    EXPECT_FALSE(file.isCutShort(file.currentChunk()));
    EXPECT_EQ(file.dataAvailable(file.currentChunk()), 3u);
    auto last = file.findChunk(makeFourCC("BBBB"), false);
    ASSERT_TRUE(last && *last);
    EXPECT_TRUE(file.isCutShort(file.currentChunk()));
    EXPECT_EQ(file.dataAvailable(file.currentChunk()), 2u);
    // The chunk keeps its declared size even though only 2 bytes can be read.
    EXPECT_EQ(file.currentChunk().size, 6u);
}

// Here the file does hold all 6 bytes, but the group ends first. That is reported as an error
// rather than treated as a cut-short chunk.
TEST(ChunkFileCutShort, ChunkPastItsGroupsOwnEndIsAnError) {
    TempDir dir;
    std::string name = dir.file("bad.iff");
    // The group says 14 bytes (type and one 2-byte chunk); the chunk says 6.
    auto bytes = withSize(makeLangFile({{"AAAA", {1, 2, 3, 4, 5, 6}}}), 14);
    test::writeBytes(name, bytes);
    ChunkFile file;
    ASSERT_TRUE(file.open(name, OpenMode::ReadOnly));
    auto group = file.findGroup(kLangFormType, false);
    ASSERT_TRUE(group && *group);
    EXPECT_FALSE(file.isCutShort(file.groups().back()));
    auto chunk = file.findChunk(makeFourCC("AAAA"), false);
    ASSERT_FALSE(chunk);
    EXPECT_NE(chunk.error().message.find("(error 4623)"), std::string::npos) << chunk.error().message;
}

// Reading in WriteOnly mode and writing in ReadOnly mode must each fail with their own number.
// ReadWrite allows both.
TEST(ChunkFileModes, RefusalsAreReported) {
    TempDir dir;
    std::string name = dir.file("m.iff");
    test::writeBytes(name, bytesOf("data"));
    struct Case {
        OpenMode mode;
        bool canRead;
        bool canWrite;
    };
    for (Case c : {Case{OpenMode::ReadOnly, true, false}, Case{OpenMode::WriteOnly, false, true},
                   Case{OpenMode::ReadWrite, true, true}}) {
        ChunkFile file;
        ASSERT_TRUE(file.open(name, c.mode));
        char buffer[4];
        auto got = file.read(buffer, 4);
        EXPECT_EQ(got.ok(), c.canRead);
        if (!c.canRead) {
            EXPECT_NE(got.error().message.find("4616"), std::string::npos);
        }
        // Rewinds so the write starts at the beginning, whatever the read did.
        ASSERT_TRUE(file.seek(0));
        auto written = file.write("DATA", 4);
        EXPECT_EQ(written.ok(), c.canWrite);
        if (!c.canWrite) {
            EXPECT_NE(written.error().message.find("4617"), std::string::npos);
        }
    }
}

// Each misuse returns an error carrying its number and leaves the object usable.
TEST(ChunkFileModes, MisuseIsReportedNotFatal) {
    TempDir dir;
    ChunkFile file;
    auto missing = file.open(dir.file("absent.iff"), OpenMode::ReadOnly);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("4609"), std::string::npos);
    EXPECT_NE(file.close().error().message.find("4611"), std::string::npos);
    ASSERT_TRUE(file.open(dir.file("new.iff"), OpenMode::Create));
    EXPECT_NE(file.endChunk().error().message.find("4621"), std::string::npos);
    EXPECT_NE(file.endGroup().error().message.find("4620"), std::string::npos);
    ASSERT_TRUE(file.beginChunk(makeFourCC("ABCD")));
    EXPECT_NE(file.beginChunk(makeFourCC("EFGH")).error().message.find("4621"), std::string::npos);
    // The refused nested beginChunk leaves the first chunk open, so endChunk still succeeds.
    EXPECT_TRUE(file.endChunk());
    EXPECT_NE(file.open(dir.file("other.iff"), OpenMode::Create).error().message.find("4612"), std::string::npos);
}

// Every number in the range has a distinct text, 16 in all, and none of them falls back to the
// unknown text.
TEST(ChunkFileErrors, EveryNumberHasItsOwnText) {
    std::set<std::string> texts;
    for (int number = kFirstChunkFileFailure; number <= kLastChunkFileFailure; ++number)
        texts.insert(chunkFileFailureText(static_cast<ChunkFileFailure>(number)));
    EXPECT_EQ(texts.size(), 16u);
    EXPECT_EQ(texts.count("unknown chunk file failure"), 0u);
}

}  // namespace
}  // namespace kelvra::sunvel::subtitles
