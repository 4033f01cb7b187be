// arcbuild knowing member names: the names member its build stores, the old
// behaviour on archives written without it, names recovered from the
// archive's own scripts, and identical contents stored once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include "common/base/file_io.h"
#include "tests/ventrix/file/colliding_names.h"
#include "tests/ventrix/file/test_archive.h"
#include "tools/arcbuild/archive_contents.h"
#include "tools/arcbuild/archive_writer.h"
#include "tools/arcbuild/commands.h"
#include "tools/arcbuild/name_recovery.h"
#include "tools/arcbuild/names_member.h"
#include "tests/tools/arcbuild/arcbuild_fixture.h"
#include "ventrix/file/trees.h"

namespace kelvra::tools::arcbuild {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::member;
using test::readMember;
using ventrix::file::test::bytesOf;

// Tests how arcbuild knows member names. Each test builds an archive, either with buildArchive or
// with the tests' independent TestArchive writer, and writes it into the fixture's folder. It then
// checks the archive three ways: through the front end's reader (tree_add and readMember), through
// the command line via the fixture's run, whose output is read from m_out and m_err, and through
// loadArchive. noise gives repeatable contents that differ by seed. upper and extracted fold names
// to upper case, so extracted files can be matched to their inputs whatever case the tool used.
Bytes noise(std::size_t size, unsigned seed) {
    // A fixed seed gives the same bytes on every run. Different seeds keep members distinct, so
    // they are not merged as identical contents; the sharing test reuses one buffer on purpose.
    std::mt19937 random(seed);
    Bytes data(size);
    // Only the low 8 bits of each 32-bit draw are kept.
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    return data;
}

std::string upper(std::string text) {
    // Each char goes through unsigned char first, because std::toupper on a negative char value is
    // undefined.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

class ArchiveNamesTest : public test::ArcbuildFixture {
protected:
    // A failed write is only a non-fatal expectation failure, and the path is returned either way.
    std::string write(const std::string& file, const Bytes& bytes) {
        const fs::path path = m_dir / file;
        EXPECT_TRUE(kelvra::writeFileAtomically(path, bytes).ok());
        return path.string();
    }
    // Every file under `folder` by its path with '\' separators, upper case.
    std::map<std::string, Bytes> extracted(const fs::path& folder) {
        std::map<std::string, Bytes> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            // generic_string always uses '/', so the next line turns it into the archive's '\'
            // before the name is folded to upper case.
            std::string name = entry.path().lexically_relative(folder).generic_string();
            std::replace(name.begin(), name.end(), '/', '\\');
            // The read result is dereferenced unchecked; every entry here was just written by an
            // extract run.
            files[upper(name)] = *kelvra::readWholeFile(entry.path());
        }
        return files;
    }
};

// The same members rewritten by the tests' independent writer, without the
// names member: what an archive from someone else's writer looks like.
Bytes withoutNamesMember(const ArchiveImage& image) {
    ventrix::file::test::TestArchive archive;
    for (std::uint32_t i = 0; i < image.tables.descriptors.size(); ++i) {
        // The names member itself is left out, so the rewritten archive carries no list of names.
        if (image.namesMember == i) continue;
        // A descriptor shared by several names is pushed once per name, each as its own LZ member
        // with the same contents.
        for (const std::string& name : image.names[i])
            archive.members.push_back(ventrix::file::test::lzMember(name, *memberContents(image, i)));
    }
    // Members are laid out only after all of them are pushed, then serialised.
    archive.layOut();
    return archive.bytes();
}

TEST_F(ArchiveNamesTest, NamesMemberNamesEveryMemberAndItsRemovalGivesTheOldBehaviour) {
    // Two different .wav names from the collision list. Later, without the names member, these
    // stay known while the other two become '?'.
    const auto [one, two] = ventrix::file::test::findCollidingNames(".wav");
    const std::vector<MemberInput> members = {
        member("art\\logo.bmp", noise(900, 1)), member("ventrix.cfg", bytesOf("no names here")),
        member(one, noise(50, 2)), member(two, noise(60, 3))};
    // The input order is the order the names member lists them in, as the comparison below
    // expects.
    auto bytes = buildArchive(members);
    ASSERT_TRUE(bytes.ok());
    const std::string built = write("built.tre", *bytes);

    // The front end's reader finds every member as before, and the names member too.
    ASSERT_TRUE(ventrix::file::tree_add(built).ok());
    for (const MemberInput& m : members) EXPECT_EQ(readMember(m.name), m.data) << m.name;
    const Bytes list = readMember(kNamesMember);
    EXPECT_EQ(parseNamesMember(list),
              (std::vector<std::string>{"art\\logo.bmp", "ventrix.cfg", one, two}));

    // With --no-recover, every name shown comes from the names member, so no '?' may appear.
    ASSERT_EQ(run({"list", built, "--no-recover"}), 0);
    for (const MemberInput& m : members) EXPECT_NE(m_out.str().find("  " + m.name + "\n"), std::string::npos) << m.name;
    EXPECT_EQ(m_out.str().find("  ?"), std::string::npos) << m_out.str();
    ASSERT_EQ(run({"extract", built, "-C", (m_dir / "a").string(), "art\\logo.bmp"}), 0) << m_err.str();
    EXPECT_EQ(*kelvra::readWholeFile(m_dir / "a" / "art" / "logo.bmp"), members[0].data);

    // Without the names member only the collision list's names and the given names are known.
    auto image = loadArchive(built);
    ASSERT_TRUE(image.ok());
    const std::string plain = write("plain.tre", withoutNamesMember(*image));
    ASSERT_EQ(run({"list", plain, "--no-recover"}), 0);
    EXPECT_NE(m_out.str().find("  " + one + "\n"), std::string::npos);
    EXPECT_NE(m_out.str().find("  ?\n"), std::string::npos);
    ASSERT_EQ(run({"extract", plain, "-C", (m_dir / "b").string(), "--no-recover"}), 0);
    // art\logo.bmp and ventrix.cfg are the two unknown members, so only the colliding pair is
    // extracted.
    EXPECT_NE(m_err.str().find("2 members have no known name"), std::string::npos) << m_err.str();
    EXPECT_EQ(extracted(m_dir / "b").size(), 2u);
    // CRLF line endings and '\' separators, as the archive spells its names. With these two, all
    // four members extract.
    const std::string names = write("names.txt", bytesOf("art\\logo.bmp\r\nventrix.cfg\r\n"));
    ASSERT_EQ(run({"extract", plain, "-C", (m_dir / "c").string(), "--names", names}), 0);
    EXPECT_EQ(extracted(m_dir / "c").size(), 4u);
    EXPECT_EQ(run({"verify", plain}), 0);
    // Four, because the names member is gone and only the four content members remain to check.
    EXPECT_NE(m_out.str().find("4 passed, 0 failed"), std::string::npos) << m_out.str();

    // A names member that lists a name no member has any more: verify says so.
    ventrix::file::test::TestArchive stale;
    const std::vector<std::string> listed = {"kept.txt", "gone.bmp"};
    // The names member is written by hand, listing a name that no member carries.
    stale.members = {ventrix::file::test::rawMember("kept.txt", bytesOf("kept")),
                     ventrix::file::test::rawMember(kNamesMember, namesMemberContents(listed))};
    stale.layOut();
    // A stale name is reported, but verify still exits 0.
    EXPECT_EQ(run({"verify", write("stale.tre", stale.bytes())}), 0);
    EXPECT_NE(m_out.str().find("\"gone.bmp\" is in the list of names but finds no member"),
              std::string::npos) << m_out.str();
    EXPECT_EQ(m_out.str().find("kept.txt\" is in"), std::string::npos);
}

TEST_F(ArchiveNamesTest, ExtractRecoversEveryNameTheScriptsMention) {
    // A disc from someone else's writer: the scripts are LZ-packed, so they
    // are read only after decompression.
    const std::string main =
        "object dialog main;\r\n"
        "main.backdrop = \"ART\\BACKDROP.BMP\";\r\n"  // other letter case
        "main.logo = \"logo.bmp\";\r\n"               // the folder comes from another name
        "greeting.value = \"intro.cfg\";\r\n"
        "click.file = sounds/click.wav;\r\n";          // a bare word with the other separator
    const std::string intro =
        "message(\"Welcome\", $VERSION);\r\n"
        "play('D:\\DISC\\SOUNDS\\BYE.WAV');\r\n";     // drive and disc folder in front
    // The map is ordered by name, so the archive's members come out alphabetically and not in the
    // listing order above.
    const std::map<std::string, Bytes> members = {
        {"ventrix.cfg", bytesOf(main)},      {"intro.cfg", bytesOf(intro)},
        {"art\\backdrop.bmp", noise(700, 1)}, {"art\\logo.bmp", noise(800, 2)},
        {"sounds\\click.wav", noise(300, 3)}, {"sounds\\bye.wav", noise(310, 4)},
        {"unmentioned.dat", noise(20, 5)}};
    ventrix::file::test::TestArchive archive;
    for (const auto& [name, data] : members)
        archive.members.push_back(name.ends_with(".cfg") ? ventrix::file::test::lzMember(name, data)
                                                         : ventrix::file::test::rawMember(name, data));
    archive.layOut();
    const std::string path = write("disc.tre", archive.bytes());

    // On by default as names are missing.
    ASSERT_EQ(run({"extract", path, "-C", (m_dir / "out").string()}), 0) << m_err.str();
    // Six of the seven members end up named. Only unmentioned.dat, which no script names, stays
    // unnamed.
    EXPECT_NE(m_err.str().find("recovered 6 names from 2 text members; 1 members stay unnamed"),
              std::string::npos) << m_err.str();
    EXPECT_NE(m_err.str().find("1 members have no known name"), std::string::npos);
    const auto files = extracted(m_dir / "out");
    EXPECT_EQ(files.size(), members.size() - 1);
    for (const auto& [name, data] : members) {
        if (name == "unmentioned.dat") continue;
        // Keys are compared in upper case because the extracted path keeps the script's spelling,
        // for example ART\BACKDROP.BMP.
        ASSERT_TRUE(files.count(upper(name))) << name;
        EXPECT_EQ(files.at(upper(name)), data) << name;
    }
    // Names are kept as the scripts spell them, with the archive's separator.
    ASSERT_EQ(run({"list", path}), 0);
    for (const char* name : {"  sounds\\click.wav\n", "  ART\\BACKDROP.BMP\n", "  intro.cfg\n"})
        EXPECT_NE(m_out.str().find(name), std::string::npos) << name << m_out.str();
    // The logo's folder letters may take either case, so the whole listing is folded before the
    // search.
    EXPECT_NE(upper(m_out.str()).find("  ART\\LOGO.BMP\n"), std::string::npos);
    ASSERT_EQ(run({"list", path, "--no-recover"}), 0);
    const std::string listing = m_out.str();
    // With recovery off, each of the seven members shows as '?', and nothing else in the listing
    // contains one.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '?'), 7);
}

TEST(NameCandidatesTest, FindsLiteralsAndFileLikeWords) {
    // "1.5" and "end." are not file-like words. The double-quoted literal runs over a newline, so
    // it is not kept whole, but q.txt after it still is.
    const auto found = nameCandidates(
        "a = \"x y\"; b = 'LOGO.BMP'; play(snd\\hit.wav); c = 1.5; d = end. e = \"open\nq.txt\"");
    for (const char* want : {"x y", "LOGO.BMP", "snd\\hit.wav", "q.txt"})
        EXPECT_NE(std::find(found.begin(), found.end(), want), found.end()) << want;
    EXPECT_EQ(std::find(found.begin(), found.end(), "1.5"), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), "end"), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), "open\nq.txt"), found.end());

    // In C++ source this is C:\\disc\pic.bmp, with the separator doubled. The first variant is the
    // input unchanged; the rest drop the drive and folders, swap separators and change case.
    const auto variants = nameVariants("C:\\\\disc\\pic.bmp");
    EXPECT_EQ(variants.front(), "C:\\\\disc\\pic.bmp");
    for (const char* want : {"disc\\pic.bmp", "disc/pic.bmp", "pic.bmp", "PIC.BMP"})
        EXPECT_NE(std::find(variants.begin(), variants.end(), want), variants.end()) << want;
    // The bare file name is placed under every folder known from other names, in both separators
    // and both cases.
    const auto guesses = folderVariants("C:\\disc\\pic.bmp", {"art", "snd/fx"});
    for (const char* want : {"art\\pic.bmp", "ART\\PIC.BMP", "snd\\fx\\pic.bmp", "snd/fx/pic.bmp"})
        EXPECT_NE(std::find(guesses.begin(), guesses.end(), want), guesses.end()) << want;

    // A trailing 0x1A after CRLF still counts as text. Zero bytes, as in a bitmap header, do not,
    // and empty data is not text.
    EXPECT_TRUE(looksLikeText(bytesOf("text\r\n\x1a")));
    EXPECT_FALSE(looksLikeText(Bytes{'B', 'M', 0, 1}));
    EXPECT_FALSE(looksLikeText({}));
}

TEST_F(ArchiveNamesTest, IdenticalContentsShareOneDescriptor) {
    const Bytes picture = noise(5000, 7), other = noise(100, 8);
    const std::vector<MemberInput> members = {
        member("a.bmp", picture, MethodChoice::Lz), member("other.bmp", other),
        member("copy\\a.bmp", picture, MethodChoice::Raw), member("b.bmp", picture)};
    BuildSummary summary;
    auto bytes = buildArchive(members, {}, &summary);
    ASSERT_TRUE(bytes.ok());
    // Five names are the four members plus the names member. Three descriptors are the picture,
    // other.bmp and the names member.
    EXPECT_EQ(summary.names, 5u);
    EXPECT_EQ(summary.descriptors, 3u);
    EXPECT_EQ(summary.sharedNames, 2u);
    const std::string path = write("shared.tre", *bytes);
    auto image = loadArchive(path);
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(image->tables.descriptors.size(), 3u);
    // Each of the two extra picture names would otherwise have cost the picture's stored size
    // again.
    EXPECT_EQ(summary.bytesSaved, 2u * image->tables.descriptors[0].storedSize());
    // Descriptor 0 is the picture, carrying its three names in input order.
    EXPECT_EQ(image->names[0], (std::vector<std::string>{"a.bmp", "copy\\a.bmp", "b.bmp"}));

    ASSERT_TRUE(ventrix::file::tree_add(path).ok());
    for (const MemberInput& m : members) EXPECT_EQ(readMember(m.name), m.data) << m.name;

    ASSERT_EQ(run({"extract", path, "-C", (m_dir / "out").string()}), 0) << m_err.str();
    const auto files = extracted(m_dir / "out");
    EXPECT_EQ(files.size(), 4u);
    for (const MemberInput& m : members) EXPECT_EQ(files.at(upper(m.name)), m.data) << m.name;
    ASSERT_EQ(run({"verify", path}), 0);
    EXPECT_NE(m_out.str().find("2 names share the descriptor of another name"), std::string::npos);
    EXPECT_NE(m_out.str().find("3 passed, 0 failed"), std::string::npos) << m_out.str();

    // A damaged shared member fails once, naming every name that reads it.
    Bytes damaged = *bytes;
    // One stored byte of the shared descriptor is overwritten, so all three names read damaged
    // data.
    damaged[image->tables.descriptors[0].offset] = 0xFC;
    const std::string broken = write("broken.tre", damaged);
    EXPECT_EQ(run({"verify", broken}), 1);
    EXPECT_NE(m_out.str().find("member 0 (a.bmp, copy\\a.bmp, b.bmp): "), std::string::npos) << m_out.str();
    // The shared descriptor fails once rather than once per name, which leaves 2 passed and 1
    // failed.
    EXPECT_NE(m_out.str().find("2 passed, 1 failed"), std::string::npos);
}

TEST_F(ArchiveNamesTest, BuildStoresLinkedFilesOnceAndReportsTheBytesSaved) {
    fs::create_directories(m_dir / "disc");
    ASSERT_TRUE(kelvra::writeFileAtomically(m_dir / "disc" / "logo.bmp", noise(3000, 9)).ok());
    // A relative symlink: alias.bmp resolves to logo.bmp in the same folder, so both read the same
    // 3000 bytes.
    fs::create_symlink("logo.bmp", m_dir / "disc" / "alias.bmp");
    const std::string path = (m_dir / "disc.tre").string();
    ASSERT_EQ(run({"build", "-o", path, "-m", "raw", (m_dir / "disc").string()}), 0) << m_err.str();
    // Three names (logo, alias, names member) over two descriptors. The alias stores nothing,
    // which saves the file's 3000 bytes.
    EXPECT_NE(m_out.str().find("3 names share 2 descriptors, 3000 bytes saved"), std::string::npos)
        << m_out.str();
    ASSERT_EQ(run({"list", path}), 0);
    EXPECT_NE(m_out.str().find("    0         "), std::string::npos);
    EXPECT_NE(m_out.str().find("alias.bmp"), std::string::npos);
    EXPECT_NE(m_out.str().find("logo.bmp"), std::string::npos);
    // Without the names member, the two file names share the only descriptor, as the count of 1
    // below shows.
    ASSERT_EQ(run({"build", "--no-names", "-o", path, (m_dir / "disc").string()}), 0);
    // Recovery is turned off so that loading adds no names of its own.
    auto image = loadArchive(path, {}, Recovery::Never);
    ASSERT_TRUE(image.ok());
    EXPECT_FALSE(image->namesMember.has_value());
    EXPECT_EQ(image->tables.descriptors.size(), 1u);
}

}  // namespace
}  // namespace kelvra::tools::arcbuild
