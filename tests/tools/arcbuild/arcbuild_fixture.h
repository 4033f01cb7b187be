// What the arcbuild tests share: a member to build, a member read back through
// the front end's archive reader, and a fixture with a scratch folder per test
// that runs arcbuild's commands into string streams.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/arcbuild/archive_writer.h"
#include "tools/arcbuild/commands.h"
#include "ventrix/file/trees.h"

namespace kelvra::tools::arcbuild::test {

using Bytes = std::vector<std::uint8_t>;

inline MemberInput member(std::string name, Bytes data, MethodChoice method = MethodChoice::Smallest) {
    MemberInput input;
    input.name = std::move(name);
    input.data = std::move(data);
    input.method = method;
    return input;
}

// The member's bytes as the reader gives them (the test fails when it is not found).
inline Bytes readMember(const std::string& name) {
    using namespace ventrix::file;
    const int handle = tree_open(name);
    EXPECT_NE(handle, NULL_TREE_HANDLE) << name;
    if (handle < 0) return {};
    tree_seek(handle, 0, kSeekEnd);
    Bytes data(static_cast<std::size_t>(tree_tell(handle)));
    tree_seek(handle, 0, kSeekSet);
    EXPECT_EQ(tree_read(data.data(), data.size(), handle), data.size());
    tree_close(handle);
    return data;
}

class ArcbuildFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("arcbuild_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        ventrix::file::tree_close_all();
        std::filesystem::remove_all(m_dir);
    }
    int run(std::vector<std::string> args) {
        m_out.str({});
        m_err.str({});
        return runArcbuild(args, m_out, m_err);
    }

    std::filesystem::path m_dir;
    std::ostringstream m_out, m_err;
};

}  // namespace kelvra::tools::arcbuild::test
