// What the qeltool tests share: a temporary folder per test, files written
// into it, and the built qeltool run with its output captured.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/base/file_io.h"

namespace kelvra::tools::qeltool::test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct RunResult {
    int status = -1;
    std::string out, err;
};

inline std::string readText(const fs::path& p) {
    auto bytes = kelvra::readWholeFile(p);
    return bytes.ok() ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// A path as one shell word (the test folders hold no quotes).
inline std::string quoted(const fs::path& p) {
    std::string out(1, '\'');
    out += p.string();
    out += '\'';
    return out;
}

class QeltoolFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("qeltool_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    RunResult run(const std::string& args) {
        const std::string cmd = quoted(QELTOOL_PATH) + " " + args + " >" + quoted(m_dir / "stdout") + " 2>" +
                                quoted(m_dir / "stderr");
        const int raw = std::system(cmd.c_str());
        RunResult r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = readText(m_dir / "stdout");
        r.err = readText(m_dir / "stderr");
        return r;
    }
    fs::path write(const std::string& name, const Bytes& data) {
        const fs::path p = m_dir / name;
        EXPECT_TRUE(kelvra::writeFileAtomically(p, data).ok());
        return p;
    }

    fs::path m_dir;
};

}  // namespace kelvra::tools::qeltool::test
