// arcbuild: archives it writes read back through the front end's reader
// member for member (every method, colliding names), and its list, extract and
// verify commands on good and damaged archives.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "common/base/file_io.h"
#include "tests/ventrix/file/colliding_names.h"
#include "tools/arcbuild/archive_contents.h"
#include "tools/arcbuild/archive_writer.h"
#include "tools/arcbuild/commands.h"
#include "tests/tools/arcbuild/arcbuild_fixture.h"
#include "ventrix/file/trees.h"

namespace kelvra::tools::arcbuild {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::member;
using test::readMember;
using ventrix::comprsn::DclLiteralMode;
using ventrix::file::MemberMethod;

// Fixed seeds make the data repeat between runs. In each run of 100 bytes, positions 0 to 59 come
// from four letters, which compress well, and positions 60 to 99 are random.
Bytes sample(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(i % 100 < 60 ? 'a' + random() % 4 : random());
    return data;
}

class ArcbuildTest : public test::ArcbuildFixture {
protected:
    // The build happens in memory and is then written to m_dir/out.tre. Failures use EXPECT, so
    // the calling test goes on and reports its own checks.
    fs::path writeArchive(const std::vector<MemberInput>& members) {
        auto bytes = buildArchive(members);
        EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().message);
        const fs::path path = m_dir / "out.tre";
        EXPECT_TRUE(kelvra::writeFileAtomically(path, *bytes).ok());
        return path;
    }
};

// method, mode and dictionary set how arcbuild is asked to store each member, and expected is the
// method its descriptor must then show.
struct MethodCase {
    const char* name;
    MethodChoice method;
    DclLiteralMode mode;
    unsigned int dictionary;
    MemberMethod expected;
};

class MethodTest : public ArcbuildTest, public ::testing::WithParamInterface<MethodCase> {};

// Builds 40 members named m0 to m39, sized 100 + i × 997 bytes (100 up to 38,983), plus the pair
// of names findCollidingNames gives for ".bmp". Each of the 42 members must read back unchanged
// through the reader.
TEST_P(MethodTest, MembersReadBackThroughTheReader) {
    const MethodCase& c = GetParam();
    const auto [one, two] = ventrix::file::test::findCollidingNames(".bmp");
    std::vector<MemberInput> members;
    for (std::size_t i = 0; i < 40; ++i) {
        std::string name = std::to_string(i);
        name.insert(name.begin(), 'm');
        members.push_back({name, sample(100 + i * 997, static_cast<unsigned>(i)), c.method, {c.mode, c.dictionary}});
    }
    members.push_back({one, sample(3000, 90), c.method, {c.mode, c.dictionary}});
    members.push_back({two, sample(3000, 91), c.method, {c.mode, c.dictionary}});
    const fs::path path = writeArchive(members);

    auto image = loadArchive(path);
    ASSERT_TRUE(image.ok());
    ASSERT_TRUE(image->namesMember.has_value());
    // The names member is skipped because it does not have to use the method chosen for the
    // others.
    for (std::uint32_t i = 0; i < image->tables.descriptors.size(); ++i)
        if (i != image->namesMember) {
            EXPECT_EQ(image->tables.descriptors[i].method(), c.expected);
        }
    // tree_add makes the archive visible to tree_open, which readMember uses.
    ASSERT_TRUE(ventrix::file::tree_add(path).ok());
    for (const MemberInput& member : members) EXPECT_EQ(readMember(member.name), member.data) << member.name;
}

INSTANTIATE_TEST_SUITE_P(
    Methods, MethodTest,
    ::testing::Values(
        MethodCase{"Raw", MethodChoice::Raw, DclLiteralMode::Binary, 4096, MemberMethod::Raw},
        MethodCase{"Lz", MethodChoice::Lz, DclLiteralMode::Binary, 4096, MemberMethod::Lz},
        MethodCase{"DclBinary1024", MethodChoice::Dcl, DclLiteralMode::Binary, 1024, MemberMethod::Dcl},
        MethodCase{"DclBinary2048", MethodChoice::Dcl, DclLiteralMode::Binary, 2048, MemberMethod::Dcl},
        MethodCase{"DclAscii4096", MethodChoice::Dcl, DclLiteralMode::Ascii, 4096, MemberMethod::Dcl}),
    [](const auto& p) { return std::string(p.param.name); });

// 5000 random bytes do not shrink, so Smallest keeps them raw. 20000 'x' bytes are compressed to
// under 200 bytes, and the empty member stays raw. The test reads descriptors 0, 1 and 2 as noise,
// text and empty, in the order of the names passed to loadArchive.
TEST_F(ArcbuildTest, SmallestPicksTheSmallestAndKeepsIncompressibleDataRaw) {
    std::mt19937 random(7);
    Bytes noise(5000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    const std::vector<MemberInput> members = {member("noise", noise), member("text", Bytes(20000, 'x')),
                                              member("empty", {})};
    const fs::path path = writeArchive(members);
    auto image = loadArchive(path, std::vector<std::string>{"noise", "text", "empty"});
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->tables.descriptors[0].method(), MemberMethod::Raw);
    EXPECT_NE(image->tables.descriptors[1].method(), MemberMethod::Raw);
    EXPECT_LT(image->tables.descriptors[1].storedSize(), 200u);
    EXPECT_EQ(image->tables.descriptors[2].method(), MemberMethod::Raw);
    ASSERT_TRUE(ventrix::file::tree_add(path).ok());
    for (const MemberInput& member : members) EXPECT_EQ(readMember(member.name), member.data);
}

// An empty member reads back as empty whichever method was asked for.
TEST_F(ArcbuildTest, EmptyMembersReadBackWithEveryMethod) {
    const fs::path path = writeArchive({member("raw", {}, MethodChoice::Raw), member("lz", {}, MethodChoice::Lz),
                                        member("dcl", {}, MethodChoice::Dcl),
                                        member("smallest", {}, MethodChoice::Smallest)});
    ASSERT_TRUE(ventrix::file::tree_add(path).ok());
    for (const char* name : {"raw", "lz", "dcl", "smallest"}) EXPECT_EQ(readMember(name), Bytes{}) << name;
}

// levelOrder must give a search tree stored level by level, with node i's children at 2i+1 and
// 2i+2. For n = 3 the keys 1, 4, 7 must come out as [4, 1, 7], and the in-order walk returns them
// sorted. Sizes 0 to 69 cover empty, full and partly filled last levels.
TEST(LevelOrderTest, InOrderWalkGivesTheKeysInOrder) {
    for (std::uint32_t n = 0; n < 70; ++n) {
        std::vector<std::uint32_t> keys(n);
        for (std::uint32_t i = 0; i < n; ++i) keys[i] = i * 3 + 1;
        const auto tree = levelOrder(keys);
        std::vector<std::uint32_t> walked;
        std::function<void(std::size_t)> walk = [&](std::size_t i) {
            if (i >= tree.size()) return;
            walk(2 * i + 1);
            walked.push_back(tree[i]);
            walk(2 * i + 2);
        };
        walk(0);
        EXPECT_EQ(walked, keys) << n;
    }
}

struct RefusedBuildCase {
    const char* name;
    std::vector<std::string> names;
};

class RefusedBuildTest : public ::testing::TestWithParam<RefusedBuildCase> {};

// Every refused build must come with a message, not just a failed result.
TEST_P(RefusedBuildTest, FailsWithAMessage) {
    std::vector<MemberInput> members;
    for (const auto& name : GetParam().names) members.push_back(member(name, {1, 2, 3}));
    auto bytes = buildArchive(members);
    ASSERT_FALSE(bytes.ok());
    EXPECT_FALSE(bytes.error().message.empty());
}

// The colliding pair is built from a 130-character base, so the names both collide and are too
// long.
std::vector<std::string> longCollidingNames() {
    const auto [one, two] = ventrix::file::test::findCollidingNames(std::string(130, 'x'));
    return {one, two};
}

// The names refused are a duplicate, an empty name, a line break, the name reserved for the names
// member, and names that collide and are too long.
INSTANTIATE_TEST_SUITE_P(Names, RefusedBuildTest,
                         ::testing::Values(RefusedBuildCase{"Duplicate", {"a.txt", "b", "a.txt"}},
                                           RefusedBuildCase{"Empty", {""}},
                                           RefusedBuildCase{"LineBreak", {"a\nb"}},
                                           RefusedBuildCase{"NamesMemberName", {"<arcbuild names>"}},
                                           RefusedBuildCase{"CollidingAndTooLong", longCollidingNames()}),
                         [](const auto& p) { return std::string(p.param.name); });

// The first -m lz applies to the disc folder and the later -m raw to the two colliding files.
// Files inside the folder are stored under names relative to it, joined with a backslash.
TEST_F(ArcbuildTest, BuildListExtractVerifyFromAFolder) {
    const auto [one, two] = ventrix::file::test::findCollidingNames();
    fs::create_directories(m_dir / "disc" / "art");
    const Bytes logo = sample(4000, 1), cfg = sample(900, 2), a = sample(50, 3), b = sample(60, 4);
    ASSERT_TRUE(kelvra::writeFileAtomically(m_dir / "disc" / "art" / "logo.bmp", logo).ok());
    ASSERT_TRUE(kelvra::writeFileAtomically(m_dir / "disc" / "ventrix.cfg", cfg).ok());
    ASSERT_TRUE(kelvra::writeFileAtomically(m_dir / one, a).ok());
    ASSERT_TRUE(kelvra::writeFileAtomically(m_dir / two, b).ok());
    const std::string archive = (m_dir / "v.tre").string();

    ASSERT_EQ(run({"build", "-o", archive, "-m", "lz", (m_dir / "disc").string(), "-m", "raw",
                   (m_dir / one).string(), (m_dir / two).string()}),
              0)
        << m_err.str();

    // Every name is known from the names member the build stored.
    ASSERT_EQ(run({"list", archive}), 0);
    // list prints the method padded to 8 columns, then the name. The absence of "  ?" shows that
    // every member had a stored name.
    EXPECT_NE(m_out.str().find("lz      ventrix.cfg"), std::string::npos) << m_out.str();
    EXPECT_NE(m_out.str().find("lz      art\\logo.bmp"), std::string::npos) << m_out.str();
    EXPECT_NE(m_out.str().find("raw     " + one), std::string::npos) << m_out.str();
    EXPECT_NE(m_out.str().find("raw     " + two), std::string::npos);
    EXPECT_EQ(m_out.str().find("  ?"), std::string::npos);

    const fs::path out = m_dir / "out";
    // Extracting selected names turns the backslash into a folder. Extracting everything writes
    // both colliding files and skips the names member.
    ASSERT_EQ(run({"extract", archive, "-C", out.string(), "art\\logo.bmp", "ventrix.cfg"}), 0)
        << m_err.str();
    EXPECT_EQ(*kelvra::readWholeFile(out / "art" / "logo.bmp"), logo);
    EXPECT_EQ(*kelvra::readWholeFile(out / "ventrix.cfg"), cfg);
    ASSERT_EQ(run({"extract", archive, "-C", (m_dir / "all").string()}), 0);
    EXPECT_EQ(*kelvra::readWholeFile(m_dir / "all" / one), a);
    EXPECT_EQ(*kelvra::readWholeFile(m_dir / "all" / two), b);
    EXPECT_EQ(*kelvra::readWholeFile(m_dir / "all" / "art" / "logo.bmp"), logo);
    EXPECT_EQ(m_err.str().find("no known name"), std::string::npos) << m_err.str();
    EXPECT_FALSE(fs::exists(m_dir / "all" / "<arcbuild names>"));

    // Five members pass: the four files and the names member.
    EXPECT_EQ(run({"verify", archive}), 0);
    EXPECT_NE(m_out.str().find("5 passed, 0 failed"), std::string::npos) << m_out.str();
    // An unknown member gives exit status 1, while argument errors give 2.
    EXPECT_EQ(run({"extract", archive, "missing.txt"}), 1);
}

// --names /dev/null supplies no names, yet "bad" is still reported, because the archive's own
// names member supplies it.
TEST_F(ArcbuildTest, VerifyFindsADamagedMember) {
    const fs::path path =
        writeArchive({member("good", sample(3000, 1), MethodChoice::Lz),
                      member("bad", sample(3000, 2), MethodChoice::Lz)});
    auto image = loadArchive(path);
    ASSERT_TRUE(image.ok());
    Bytes bytes = image->bytes;
    const auto& victim = image->tables.descriptors[1];
    // Only member 1's first stored byte is changed, so member 0 and the names member still verify.
    bytes[victim.offset] = 0xFC;  // ends the stream before any output
    ASSERT_TRUE(kelvra::writeFileAtomically(path, bytes).ok());
    EXPECT_EQ(run({"verify", path.string(), "--names", "/dev/null"}), 1);
    EXPECT_NE(m_out.str().find("member 1 (bad): "), std::string::npos) << m_out.str();
    EXPECT_NE(m_out.str().find("2 passed, 1 failed"), std::string::npos) << m_out.str();  // the names member passes
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

class UsageTest : public ArcbuildTest, public ::testing::WithParamInterface<UsageCase> {};

// Argument errors must exit with status 2 and print the usage text on the error stream.
TEST_P(UsageTest, IsRefusedWithUsage) {
    EXPECT_EQ(run(GetParam().args), 2);
    EXPECT_NE(m_err.str().find("usage: arcbuild"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageTest,
    ::testing::Values(UsageCase{"Nothing", {}}, UsageCase{"UnknownCommand", {"pack"}},
                      UsageCase{"BuildWithoutOutput", {"build", "x"}},
                      UsageCase{"BuildWithoutInputs", {"build", "-o", "x.tre"}},
                      UsageCase{"UnknownMethod", {"build", "-o", "x.tre", "-m", "zip", "x"}},
                      UsageCase{"BadDictionary", {"build", "-o", "x.tre", "--dcl-dict", "512", "x"}},
                      UsageCase{"ListWithoutArchive", {"list"}},
                      UsageCase{"ListUnknownOption", {"list", "x.tre", "--recovr"}}),
    [](const auto& p) { return std::string(p.param.name); });

struct PathCase {
    const char* name;
    bool ok;
    const char* expected;
};

class ExtractionPathTest : public ::testing::TestWithParam<PathCase> {};

// The returned path uses forward slashes, with backslashes turned into folders and "." parts
// dropped. Names that climb out with "..", absolute paths, a leading backslash or a drive letter
// are refused.
TEST_P(ExtractionPathTest, StaysInsideTheFolder) {
    auto path = extractionPath(GetParam().name);
    ASSERT_EQ(path.ok(), GetParam().ok);
    if (path.ok()) {
        EXPECT_EQ(path->generic_string(), GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, ExtractionPathTest,
                         ::testing::Values(PathCase{"art\\logo.bmp", true, "art/logo.bmp"},
                                           PathCase{"a/./b", true, "a/b"},
                                           PathCase{"..\\evil", false, ""},
                                           PathCase{"a/../../evil", false, ""},
                                           PathCase{"/etc/passwd", false, ""},
                                           PathCase{"\\x", false, ""},
                                           PathCase{"C:\\x", false, ""},
                                           PathCase{"\\", false, ""}));

}  // namespace
}  // namespace kelvra::tools::arcbuild
