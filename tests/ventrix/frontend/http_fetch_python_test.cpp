// http_fetch against Python's own http.server on loopback, which answers the
// one-line simple request with the file's bytes alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "common/base/file_io.h"
#include "tests/support/python_http_server.h"
#include "ventrix/frontend/http_fetch.h"

namespace kelvra::ventrix::frontend {
namespace {

namespace fs = std::filesystem;

// Serves a per-process temporary folder, named with the pid, with an "art" subfolder through
// python3's http.server.
class PythonServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("http_fetch_python_" + std::to_string(::getpid()));
        fs::create_directories(m_dir / "art");
        m_server = std::make_unique<kelvra::test::PythonHttpServer>(m_dir);
        // ASSERT in SetUp ends the test at once when python3 could not start the server.
        ASSERT_TRUE(m_server->running()) << "python3 -m http.server did not start";
        m_port = m_server->port();
    }
    void TearDown() override {
        // The server is stopped before the folder it serves is removed.
        m_server.reset();
        fs::remove_all(m_dir);
    }

    fs::path m_dir;
    int m_port = 0;
    std::unique_ptr<kelvra::test::PythonHttpServer> m_server;
};

TEST_F(PythonServerTest, FetchesFilesByteForByte) {
    std::vector<std::uint8_t> logo(10000);
    // The XOR with i >> 8 makes the pattern differ between 256-byte blocks, so misordered or
    // repeated blocks show up.
    for (std::size_t i = 0; i < logo.size(); ++i) logo[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
    ASSERT_TRUE(kelvra::writeFileAtomically(m_dir / "art" / "logo.bmp", logo).ok());
    std::vector<std::uint8_t> out;
    // http_fetch returns the byte count, which must equal the file size.
    EXPECT_EQ(http_fetch("http://127.0.0.1:" + std::to_string(m_port) + "/art/logo.bmp", out),
              logo.size());
    EXPECT_EQ(out, logo);
}

}  // namespace
}  // namespace kelvra::ventrix::frontend
