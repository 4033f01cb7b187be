// load_resource reading archive members whose names share one descriptor
// (identical contents stored once by arcbuild), compressed and raw.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/base/file_io.h"
#include "tools/arcbuild/archive_writer.h"
#include "ventrix/file/trees.h"
#include "ventrix/frontend/app/load_resource.h"

namespace kelvra::ventrix::frontend::app {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

TEST(SharedMembers, EveryNameOfASharedDescriptorLoadsItsContents) {
    // Fixed seed, so the archive and its contents are the same on every run.
    std::mt19937 random(3);
    Bytes picture(6000), sound(900);
    // Every seventh byte, starting at 0, is random and the rest are 'p', so the picture
    // compresses. The sound below is all random.
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i % 7 ? 'p' : random());
    for (auto& b : sound) b = static_cast<std::uint8_t>(random());
    auto input = [](std::string name, const Bytes& data, tools::arcbuild::MethodChoice method) {
        tools::arcbuild::MemberInput member;
        member.name = std::move(name);
        member.data = data;
        member.method = method;
        return member;
    };
    using tools::arcbuild::MethodChoice;
    // Three names for the same picture bytes, one of them with a different method, and two names
    // for the sound.
    const std::vector<tools::arcbuild::MemberInput> members = {
        input("shared_test\\logo.bmp", picture, MethodChoice::Lz),
        input("shared_test\\click.wav", sound, MethodChoice::Raw),
        input("shared_test\\logo2.bmp", picture, MethodChoice::Lz),
        input("shared_test\\again.wav", sound, MethodChoice::Raw),
        input("shared_test\\other.bmp", picture, MethodChoice::Dcl)};
    tools::arcbuild::BuildSummary summary;
    auto bytes = tools::arcbuild::buildArchive(members, {}, &summary);
    ASSERT_TRUE(bytes.ok());
    // Three means all three picture names share one descriptor and both sound names share another,
    // despite the Dcl choice on other.bmp.
    EXPECT_EQ(summary.descriptors, 3u);  // the picture, the sound, the names member

    // The process id keeps concurrent runs from sharing one file.
    const fs::path path = fs::temp_directory_path() / ("shared_member_test_" + std::to_string(::getpid()) + ".tre");
    ASSERT_TRUE(kelvra::writeFileAtomically(path, *bytes).ok());
    // Registers the archive so load_resource can find its members.
    ASSERT_TRUE(file::tree_add(path).ok());
    // Each of the five names must load from the archive with its own original bytes.
    for (const auto& member : members) {
        const LoadedResource loaded = load_resource(member.name);
        EXPECT_EQ(loaded.source, ResourceSource::kArchive) << member.name;
        EXPECT_EQ(loaded.bytes, member.data) << member.name;
    }
    // Closed before the file is removed.
    file::tree_close_all();
    fs::remove(path);
}

}  // namespace
}  // namespace kelvra::ventrix::frontend::app
