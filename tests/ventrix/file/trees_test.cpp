// The archive reader end to end on files written by an independent test
// writer: lookups, collisions, the handle table, reads and seeks of raw and
// compressed members, and archives and members that must be refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/base/file_io.h"
#include "tests/ventrix/file/colliding_names.h"
#include "tests/ventrix/file/test_archive.h"
#include "ventrix/comprsn/dcl_encode.h"
#include "ventrix/file/tree_format.h"
#include "ventrix/file/trees.h"

namespace kelvra::ventrix::file {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::bytesOf;
using test::TestArchive;

// Builds the same bytes for the same seed. In each 64-byte block the first 40 bytes take only
// values 0 to 6 and the other 24 take any byte value, so the data has runs a compressor can shrink
// next to stretches it can't. For example, i = 100 gives 100 % 64 = 36, a small value, and i = 110
// gives 46, a full random byte.
Bytes patterned(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(i % 64 < 40 ? random() % 7 : random());
    return data;
}

// What load_resource does: size by seeking to the end, then read it all.
Bytes readWhole(int handle) {
    EXPECT_EQ(tree_seek(handle, 0, kSeekEnd), 0);
    const std::int64_t size = tree_tell(handle);
    EXPECT_EQ(tree_seek(handle, 0, kSeekSet), 0);
    // tree_tell returns -1 for a handle it doesn't know, so the clamp to zero keeps the conversion
    // to size_t from turning -1 into a huge allocation.
    Bytes data(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    EXPECT_EQ(tree_read(data.data(), data.size(), handle), data.size());
    return data;
}

// Gives each test its own temporary folder named by process id and test name, so tests don't share
// archive files. Parameterized test names contain a slash, which is why create_directories is
// used.
class TreesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("trees_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // Closing everything first matters because the reader's state is global: it empties the
        // search list and the handle table, so the next test starts with no archives and every
        // handle free, and no archive stays registered on a file that is about to be deleted.
        tree_close_all();
        fs::remove_all(m_dir);
    }

    fs::path write(const std::string& file, const Bytes& bytes) {
        const fs::path path = m_dir / file;
        // A failed write only marks the test as failed, and the path is still returned, so the
        // following tree_add then reports the missing file.
        EXPECT_TRUE(kelvra::writeFileAtomically(path, bytes).ok());
        return path;
    }
    // The archive is taken by value, so layOut fills in the tables of a copy. The caller's
    // TestArchive stays as it was built.
    fs::path write(const std::string& file, TestArchive archive) {
        archive.layOut();
        return write(file, archive.bytes());
    }

    fs::path m_dir;
};

// The member is six bytes long. Seeking 2 from the start and asking for 16 bytes gives the last 4,
// "cdef". A second read at the end gives 0.
TEST_F(TreesTest, RawMemberReadsLikeAStream) {
    TestArchive archive;
    archive.members = {test::rawMember("first.txt", bytesOf("0123456789")),
                       test::rawMember("second.txt", bytesOf("abcdef"))};
    ASSERT_TRUE(tree_add(write("a.tre", archive)).ok());

    const int handle = tree_open("second.txt");
    ASSERT_NE(handle, NULL_TREE_HANDLE);
    ASSERT_EQ(tree_seek(handle, 0, kSeekEnd), 0);
    EXPECT_EQ(tree_tell(handle), 6);
    ASSERT_EQ(tree_seek(handle, 2, kSeekSet), 0);
    char buffer[16] = {};
    EXPECT_EQ(tree_read(buffer, sizeof buffer, handle), 4u);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_EQ(tree_read(buffer, sizeof buffer, handle), 0u);
    // The position is 6 after the reads above, so -3 from the current position lands on 3 ('d').
    // After 2 bytes are read, tell reports 5.
    ASSERT_EQ(tree_seek(handle, -3, kSeekCur), 0);
    EXPECT_EQ(tree_read(buffer, 2, handle), 2u);
    EXPECT_EQ(std::string(buffer, 2), "de");
    EXPECT_EQ(tree_tell(handle), 5);
}

// The compressed members are large enough to span many blocks: 70000 bytes for the lz member and
// 30000 before DCL encoding. Each one must come back byte for byte when sized with a seek to the
// end and read in one call.
TEST_F(TreesTest, CompressedMembersOpenWholeAndReadExactly) {
    const Bytes lzData = patterned(70000, 1);
    const Bytes dclData = patterned(30000, 2);
    auto dclStream = comprsn::dcl_encode(dclData);
    ASSERT_TRUE(dclStream.ok());
    TestArchive archive;
    // The DCL member is spelled out as name, stored bytes, stored size and full size. The stored
    // size is the encoded length and the full size is the plain length that tree_tell must report.
    archive.members = {test::lzMember("packed.lz", lzData),
                       {"packed.dcl", *dclStream, static_cast<std::uint32_t>(dclStream->size()),
                        static_cast<std::uint32_t>(dclData.size())}};
    ASSERT_TRUE(tree_add(write("a.tre", archive)).ok());

    for (const auto& [name, data] : {std::pair{"packed.lz", lzData}, std::pair{"packed.dcl", dclData}}) {
        const int handle = tree_open(name);
        ASSERT_NE(handle, NULL_TREE_HANDLE) << name;
        EXPECT_EQ(readWhole(handle), data) << name;
        // Closing each handle returns it to the table before the next name is opened.
        tree_close(handle);
    }
}

struct OutsideCase {
    const char* name;
    std::int64_t offset;
    int wherefrom;
};

// The class takes the temporary folder and cleanup from TreesTest and a position from the
// parameter.
class OutsideReadTest : public TreesTest, public ::testing::WithParamInterface<OutsideCase> {};

// Positions outside 0 to the member size deliver nothing from outside the
// member: not the neighbours' bytes, not the tables.
TEST_P(OutsideReadTest, DeliversNothing) {
    // The members "before" and "after" sit next to the tested ones, so a read that leaked past
    // either edge would return their bytes. The seek itself must succeed (return 0) even to a
    // position outside the member. Only the read delivers nothing.
    TestArchive archive;
    archive.members = {test::rawMember("before", bytesOf("BEFORE")),
                       test::rawMember("raw", bytesOf("member")),
                       test::lzMember("lz", bytesOf("member")),
                       test::rawMember("after", bytesOf("AFTER"))};
    ASSERT_TRUE(tree_add(write("a.tre", archive)).ok());
    for (const char* name : {"raw", "lz"}) {
        const int handle = tree_open(name);
        ASSERT_NE(handle, NULL_TREE_HANDLE);
        ASSERT_EQ(tree_seek(handle, GetParam().offset, GetParam().wherefrom), 0);
        char buffer[64];
        EXPECT_EQ(tree_read(buffer, sizeof buffer, handle), 0u) << name;
        tree_close(handle);
    }
}

// The offsets run from 3 before the start, through exactly the end and 4 past it, to 1 << 30
// (1073741824) bytes from the start of a six-byte member. The name field becomes the test name's
// suffix.
INSTANTIATE_TEST_SUITE_P(Positions, OutsideReadTest,
                         ::testing::Values(OutsideCase{"BeforeStart", -3, kSeekSet},
                                           OutsideCase{"FarBeforeStart", -1000000, kSeekSet},
                                           OutsideCase{"AtEnd", 0, kSeekEnd},
                                           OutsideCase{"PastEnd", 4, kSeekEnd},
                                           OutsideCase{"FarPastEnd", 1 << 30, kSeekSet}),
                         [](const auto& p) { return std::string(p.param.name); });

// Two handles on one archive read 700 bytes in turn. After 7 rounds each holds 4900 bytes, and
// round 8 returns the last 100. This checks that each handle keeps its own position although both
// read the same file.
TEST_F(TreesTest, RawMembersOfOneArchiveReadAlternately) {
    const Bytes one = patterned(5000, 3), two = patterned(5000, 4);
    TestArchive archive;
    archive.members = {test::rawMember("one", one), test::rawMember("two", two)};
    ASSERT_TRUE(tree_add(write("a.tre", archive)).ok());
    const int a = tree_open("one");
    const int b = tree_open("two");
    ASSERT_NE(a, NULL_TREE_HANDLE);
    ASSERT_NE(b, NULL_TREE_HANDLE);
    Bytes gotA, gotB;
    std::uint8_t buffer[700];
    for (int round = 0; round < 8; ++round) {
        const std::size_t n = tree_read(buffer, sizeof buffer, a);
        gotA.insert(gotA.end(), buffer, buffer + n);
        const std::size_t m = tree_read(buffer, sizeof buffer, b);
        gotB.insert(gotB.end(), buffer, buffer + m);
    }
    EXPECT_EQ(gotA, one);
    EXPECT_EQ(gotB, two);
}

// The stored name mixes cases. Both all-lower and all-upper spellings find it, but a name one
// character short doesn't.
TEST_F(TreesTest, LookupIgnoresLetterCaseOfUnsharedHashes) {
    TestArchive archive;
    archive.members = {test::rawMember("Ventrix.CFG", bytesOf("script"))};
    ASSERT_TRUE(tree_add(write("a.tre", archive)).ok());
    EXPECT_NE(tree_open("ventrix.cfg"), NULL_TREE_HANDLE);
    EXPECT_NE(tree_open("VENTRIX.CFG"), NULL_TREE_HANDLE);
    EXPECT_EQ(tree_open("ventrix.cf"), NULL_TREE_HANDLE);
}

// Archives are searched in the order they were added. The name both archives hold comes from the
// first one, and a name only the second one holds is still found.
TEST_F(TreesTest, FirstAddedArchiveWins) {
    TestArchive first, second;
    first.members = {test::rawMember("shared", bytesOf("first"))};
    second.members = {test::rawMember("shared", bytesOf("second")),
                      test::rawMember("only2", bytesOf("x"))};
    ASSERT_TRUE(tree_add(write("1.tre", first)).ok());
    ASSERT_TRUE(tree_add(write("2.tre", second)).ok());
    EXPECT_EQ(readWhole(tree_open("shared")), bytesOf("first"));
    EXPECT_EQ(readWhole(tree_open("only2")), bytesOf("x"));
}

// Three hundred members make the hash tree deep enough that a lookup has to descend several
// levels. "file300.bmp", one past the last name written, must not be found.
TEST_F(TreesTest, LevelOrderTreeFindsEveryOneOfManyNames) {
    TestArchive archive;
    for (int i = 0; i < 300; ++i)
        archive.members.push_back(
            test::rawMember("file" + std::to_string(i) + ".bmp", bytesOf(std::to_string(i))));
    ASSERT_TRUE(tree_add(write("a.tre", archive)).ok());
    for (int i = 0; i < 300; ++i) {
        const int handle = tree_open("file" + std::to_string(i) + ".bmp");
        ASSERT_NE(handle, NULL_TREE_HANDLE) << i;
        EXPECT_EQ(readWhole(handle), bytesOf(std::to_string(i)));
        // Closing is needed here because only MAX_OPEN_TREE_ENTRIES handles can be open at once,
        // far fewer than 300.
        tree_close(handle);
    }
    EXPECT_EQ(tree_open("file300.bmp"), NULL_TREE_HANDLE);
}

// The two names share a tree_hash, so only the collision list can tell them apart. The archive is
// written with both settings of the writer's zeroInCollisionNames.
TEST_F(TreesTest, CollidingNamesOpenTheirOwnMembers) {
    const auto [one, two] = test::findCollidingNames();
    for (bool zero : {true, false}) {
        TestArchive archive;
        archive.zeroInCollisionNames = zero;
        archive.members = {test::rawMember(one, bytesOf("one")),
                           test::rawMember(two, bytesOf("two")),
                           test::rawMember("other", bytesOf("other"))};
        ASSERT_TRUE(tree_add(write(zero ? "z.tre" : "n.tre", archive)).ok());
        EXPECT_EQ(readWhole(tree_open(one)), bytesOf("one"));
        EXPECT_EQ(readWhole(tree_open(two)), bytesOf("two"));
        // Same hash, no record: a case variant is compared case-sensitively.
        std::string upper = one;
        // Upper-casing changes only a to z, and the hash folds those letters, so the upper-case
        // name keeps the shared hash.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(tree_open(upper), NULL_TREE_HANDLE);
        // The first added archive wins, so without this the second round's lookups would still be
        // answered from z.tre.
        tree_close_all();
    }
}

// Handles are handed out from the lowest free slot: 0 up to MAX_OPEN_TREE_ENTRIES - 1. One more
// open fails, and after handle 7 is closed the next open gets 7 again.
TEST_F(TreesTest, TwentyHandlesAtMost) {
    TestArchive archive;
    archive.members = {test::rawMember("m", bytesOf("m"))};
    ASSERT_TRUE(tree_add(write("a.tre", archive)).ok());
    std::vector<int> handles;
    for (int i = 0; i < MAX_OPEN_TREE_ENTRIES; ++i) handles.push_back(tree_open("m"));
    for (int i = 0; i < MAX_OPEN_TREE_ENTRIES; ++i) EXPECT_EQ(handles[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(tree_open("m"), NULL_TREE_HANDLE);
    tree_close(7);
    EXPECT_EQ(tree_open("m"), 7);
}

TEST_F(TreesTest, ClosedAndUnknownHandlesDoNothing) {
    char buffer[4];
    // No archive is added, so 0 and 5 are in range but not open, while -1, MAX_OPEN_TREE_ENTRIES
    // and 1000 are out of range. Each one must give 0 bytes, -1 from tell and seek, and a harmless
    // close.
    for (int handle : {-1, 0, 5, MAX_OPEN_TREE_ENTRIES, 1000}) {
        EXPECT_EQ(tree_read(buffer, sizeof buffer, handle), 0u);
        EXPECT_EQ(tree_tell(handle), -1);
        EXPECT_EQ(tree_seek(handle, 0, kSeekSet), -1);
        tree_close(handle);
    }
}

// An archive that the reader must refuse, built by breaking a good one.
struct BrokenArchiveCase {
    const char* name;
    // Edits the bytes of a good, laid-out archive in place before they are written.
    std::function<void(Bytes&)> breakIt;
};

// Stores value little-endian at the given offset: byte i gets bits 8i to 8i+7. For example,
// 0x10000000 at offset 8 writes 00 00 00 10 into bytes 8 to 11.
void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

class BrokenArchiveTest : public TreesTest, public ::testing::WithParamInterface<BrokenArchiveCase> {};

// A refused archive must leave no trace in the search list. Exactly one problem is recorded,
// naming the file, and its member can't be opened.
TEST_P(BrokenArchiveTest, IsNeverSearched) {
    TestArchive archive;
    archive.members = {test::rawMember("member", bytesOf("contents")),
                       test::lzMember("packed", bytesOf("packed contents"))};
    archive.layOut();
    Bytes bytes = archive.bytes();
    GetParam().breakIt(bytes);
    const auto status = tree_add(write("broken.tre", bytes));
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(tree_archive_count(), 0u);
    ASSERT_EQ(tree_problems().size(), 1u);
    EXPECT_NE(tree_problems()[0].find("broken.tre"), std::string::npos);
    EXPECT_EQ(tree_open("member"), NULL_TREE_HANDLE);
}

// Each case overwrites one header or descriptor field, or cuts the file. Its name says which field
// the offset holds. A 31-byte file is one byte short of the 32-byte header, and offset 32 + 12 + 4
// lies inside the first descriptor.
INSTANTIATE_TEST_SUITE_P(
    Archives, BrokenArchiveTest,
    ::testing::Values(
        BrokenArchiveCase{"Empty", [](Bytes& b) { b.clear(); }},
        BrokenArchiveCase{"ShortHeader", [](Bytes& b) { b.resize(31); }},
        BrokenArchiveCase{"Version3", [](Bytes& b) { put32(b, 4, 3); }},
        BrokenArchiveCase{"HugeVersion", [](Bytes& b) { put32(b, 4, 0xFFFFFFFF); }},
        BrokenArchiveCase{"DescriptorTablePastEnd", [](Bytes& b) { put32(b, 8, 0x10000000); }},
        BrokenArchiveCase{"DescriptorOffsetPastEnd", [](Bytes& b) { put32(b, 12, 0xFFFFFFF0); }},
        BrokenArchiveCase{"HashTreePastEnd", [](Bytes& b) { put32(b, 16, 0xFFFFFFFF); }},
        BrokenArchiveCase{"CollisionListPastEnd",
                          [](Bytes& b) { put32(b, 24, 100000); put32(b, 28, 40); }},
        BrokenArchiveCase{"MemberPastEnd", [](Bytes& b) { put32(b, 32, static_cast<std::uint32_t>(b.size() - 2)); }},
        BrokenArchiveCase{"StoredSizePastEnd",
                          [](Bytes& b) { put32(b, 32 + 12 + 4, (1u << 30) | 0x3FFFFFFF); }},
        BrokenArchiveCase{"TruncatedData", [](Bytes& b) { b.resize(b.size() - 1); }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TreesTest, MissingFileIsReported) {
    // A missing file counts as a problem just like a refused one and adds nothing to the search
    // list.
    EXPECT_FALSE(tree_add(m_dir / "missing.tre").ok());
    EXPECT_EQ(tree_archive_count(), 0u);
    EXPECT_EQ(tree_problems().size(), 1u);
}

struct CorruptMemberCase {
    const char* name;
    std::function<test::TestMember()> make;
};

class CorruptMemberTest : public TreesTest, public ::testing::WithParamInterface<CorruptMemberCase> {};

// The corrupt member is found by name, but its open fails. That records one problem and frees the
// handle it took. A later archive's good member of the same name is then used, so a failed open
// falls through to the next archive.
TEST_P(CorruptMemberTest, FailsToOpenFreesItsHandleAndHidesNothing) {
    TestArchive archive;
    archive.members = {GetParam().make(), test::rawMember("fine", bytesOf("fine"))};
    ASSERT_TRUE(tree_add(write("a.tre", archive)).ok());
    EXPECT_EQ(tree_open("bad"), NULL_TREE_HANDLE);
    EXPECT_EQ(tree_problems().size(), 1u);
    EXPECT_EQ(tree_open("fine"), 0);  // the failed open left handle 0 free
    tree_close(0);

    // The corrupt member does not hide the same name in an archive added later.
    TestArchive later;
    later.members = {test::rawMember("bad", bytesOf("good after all"))};
    ASSERT_TRUE(tree_add(write("b.tre", later)).ok());
    const int handle = tree_open("bad");
    ASSERT_NE(handle, NULL_TREE_HANDLE);
    EXPECT_EQ(readWhole(handle), bytesOf("good after all"));
}

// Changes only the declared full size, so the stored data decodes to one byte more or one byte
// less than the archive says.
test::TestMember withFullSize(test::TestMember member, std::uint32_t fullSize) {
    member.fullSize = fullSize;
    return member;
}

// The name is "bad" to match the lookups in the test above. The declared full size is whatever the
// case passes.
test::TestMember dclMember(const Bytes& data, std::uint32_t fullSize) {
    auto stream = comprsn::dcl_encode(data);
    return {"bad", *stream, static_cast<std::uint32_t>(stream->size()), fullSize};
}

// Each corruption must make tree_open fail. Decoded data 500 or 900 bytes long is declared as one
// more or one fewer byte, two garbage streams are given, and a one-byte stream claims a full size
// of 0xFFFFFFF0.
INSTANTIATE_TEST_SUITE_P(
    Members, CorruptMemberTest,
    ::testing::Values(
        CorruptMemberCase{"LzShorterThanItsSize",
                          [] { return withFullSize(test::lzMember("bad", patterned(500, 5)), 501); }},
        CorruptMemberCase{"LzLongerThanItsSize",
                          [] { return withFullSize(test::lzMember("bad", patterned(500, 5)), 499); }},
        CorruptMemberCase{"LzGarbage",
                          [] { return test::TestMember{"bad", {0x7F, 0xFF, 0x00}, (1u << 30) | 3, 100}; }},
        CorruptMemberCase{"DclShorterThanItsSize", [] { return dclMember(patterned(900, 6), 901); }},
        CorruptMemberCase{"DclLongerThanItsSize", [] { return dclMember(patterned(900, 6), 899); }},
        CorruptMemberCase{"DclGarbage",
                          [] { return test::TestMember{"bad", {9, 9, 9, 9, 9, 9}, 6, 100}; }},
        CorruptMemberCase{"ImplausibleFullSize",
                          [] { return test::TestMember{"bad", {0xFC}, (1u << 30) | 1, 0xFFFFFFF0}; }}),
    [](const auto& p) { return std::string(p.param.name); });

// A damaged archive added before a good one holding the same names: the
// damaged one is refused when added, with the reason kept for debug mode, and
// every name resolves in the good one.
struct DamagedTablesCase {
    std::string name;
    std::function<void(TestArchive&)> damage;
    std::string reason;
};

// gtest prints this name in failure messages instead of dumping the bytes of a struct that holds a
// std::function.
void PrintTo(const DamagedTablesCase& c, std::ostream* os) { *os << c.name; }

class DamagedTablesTest : public TreesTest, public ::testing::WithParamInterface<DamagedTablesCase> {};

TEST_P(DamagedTablesTest, ArchiveIsRefusedAndDoesNotHideTheNextOne) {
    const auto colliding = test::findCollidingNames();
    const std::string one = colliding.first, two = colliding.second;
    // The archive is laid out before the damage so that hashTree and collisionList exist to be
    // edited. Its bytes() then go through the Bytes overload of write, which doesn't call layOut
    // again.
    auto archiveWith = [&](const std::string& tag) {
        TestArchive archive;
        archive.members = {test::rawMember(one, bytesOf(tag + " one")),
                           test::rawMember(two, bytesOf(tag + " two")),
                           test::lzMember("member", bytesOf(tag + " member"))};
        archive.layOut();
        return archive;
    };
    TestArchive damaged = archiveWith("damaged");
    GetParam().damage(damaged);
    EXPECT_FALSE(tree_add(write("damaged.tre", damaged.bytes())).ok());
    ASSERT_TRUE(tree_add(write("good.tre", archiveWith("good").bytes())).ok());
    // Only the good archive is counted. The damaged one was dropped when added, not kept and
    // skipped at lookup time.
    EXPECT_EQ(tree_archive_count(), 1u);
    ASSERT_EQ(tree_problems().size(), 1u);
    EXPECT_NE(tree_problems()[0].find("damaged.tre"), std::string::npos);
    // The recorded message must contain both the file name and the case's reason text.
    EXPECT_NE(tree_problems()[0].find(GetParam().reason), std::string::npos) << tree_problems()[0];
    for (const std::string& name : {one, two, std::string("member")}) {
        const int handle = tree_open(name);
        ASSERT_NE(handle, NULL_TREE_HANDLE) << name;
        const std::string text = [&] { const Bytes b = readWhole(handle); return std::string(b.begin(), b.end()); }();
        EXPECT_EQ(text.substr(0, 4), "good") << name;
        tree_close(handle);
    }
}

// A collision record is one length byte, that many name bytes and a four-byte member field. A
// seven-character name gives 1 + 7 + 4 = 12, so the second record starts at offset 12.
std::size_t firstRecordSize(const TestArchive& archive) { return 1u + archive.collisionList[0] + 4u; }

// Besides the fixed cases, the loop keeps the first collision record whole and cuts the list 1 to
// 11 bytes into the second record. Every cut must be reported as running past the list.
std::vector<DamagedTablesCase> damagedTablesCases() {
    // Finds the hash-tree entry pointing at member index 2 of the three members and returns a
    // reference to its index, so a case can overwrite it. If no entry matches, it falls back to
    // the first entry.
    auto entryOf = [](TestArchive& a, std::uint32_t index) -> std::uint32_t& {
        for (auto& entry : a.hashTree)
            if (entry.second == index) return entry.second;
        return a.hashTree[0].second;
    };
    // Valid member indexes are 0 to 2, so 3 and 5 both lie past the descriptors, and 0x80000000 is
    // the one expected to show as negative. The other cases drop the list two names need,
    // overwrite the first byte of record 0's member field, or set a length byte to 0, 0x80 (read
    // as -128) or 100.
    std::vector<DamagedTablesCase> cases = {
        {"HashEntryFarPastTheDescriptors", [=](TestArchive& a) { entryOf(a, 2) = 5; }, "names member 5 of 3"},
        {"HashEntryJustPastTheDescriptors", [=](TestArchive& a) { entryOf(a, 2) = 3; }, "names member 3 of 3"},
        {"HashEntryNegative", [=](TestArchive& a) { entryOf(a, 2) = 0x80000000u; }, "names member"},
        {"SharedHashWithoutCollisionList", [](TestArchive& a) { a.collisionList.clear(); }, "no collision list"},
        {"CollisionRecordPastTheDescriptors",
         [](TestArchive& a) { a.collisionList[firstRecordSize(a) - 4] = 3; }, "collision record 0 names member"},
        {"CollisionRecordOfLengthZero", [](TestArchive& a) { a.collisionList[firstRecordSize(a)] = 0; }, "name length of 0"},
        {"CollisionRecordOfNegativeLength", [](TestArchive& a) { a.collisionList[0] = 0x80; }, "name length of -128"},
        {"CollisionRecordLongerThanTheList", [](TestArchive& a) { a.collisionList[firstRecordSize(a)] = 100; }, "runs past"},
    };
    // Keep the first record whole and cut into the second one anywhere.
    for (std::size_t cut = 1; cut < 12; ++cut)
        cases.push_back({"SecondCollisionRecordCutAfter" + std::to_string(cut),
                         [cut](TestArchive& a) { a.collisionList.resize(firstRecordSize(a) + cut); }, "runs past"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Tables, DamagedTablesTest, ::testing::ValuesIn(damagedTablesCases()),
                         [](const auto& p) { return p.param.name; });

// Closing everything also invalidates handles still held. A read on the old handle returns
// nothing, even though the same archive was open a moment before.
TEST_F(TreesTest, CloseAllEmptiesTheSearchList) {
    TestArchive archive;
    archive.members = {test::rawMember("m", bytesOf("m"))};
    ASSERT_TRUE(tree_add(write("a.tre", archive)).ok());
    const int handle = tree_open("m");
    tree_close_all();
    EXPECT_EQ(tree_archive_count(), 0u);
    EXPECT_EQ(tree_open("m"), NULL_TREE_HANDLE);
    char buffer[1];
    EXPECT_EQ(tree_read(buffer, 1, handle), 0u);
}

}  // namespace
}  // namespace kelvra::ventrix::file
