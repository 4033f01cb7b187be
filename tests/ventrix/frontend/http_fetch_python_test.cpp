// http_fetch against Python's own http.server on loopback, which answers the
// one-line simple request with the file's bytes alone.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/base/file_io.h"
#include "ventrix/frontend/http_fetch.h"

namespace ventrix::frontend {
namespace {

namespace fs = std::filesystem;

int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

class PythonServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("http_fetch_python_" + std::to_string(::getpid()));
        fs::create_directories(m_dir / "art");
        m_port = freePort();
        const std::string port = std::to_string(m_port), dir = m_dir.string();
        m_server = ::fork();
        if (m_server == 0) {
            ::execlp("python3", "python3", "-m", "http.server", port.c_str(), "--bind", "127.0.0.1",
                     "--directory", dir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Bounded wait for the server to come up.
        for (int i = 0; i < 200 && !answers(m_port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(answers(m_port)) << "python3 -m http.server did not start";
    }
    void TearDown() override {
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            ::waitpid(m_server, nullptr, 0);
        }
        fs::remove_all(m_dir);
    }

    fs::path m_dir;
    int m_port = 0;
    pid_t m_server = -1;
};

TEST_F(PythonServerTest, FetchesFilesByteForByte) {
    std::vector<std::uint8_t> logo(10000);
    for (std::size_t i = 0; i < logo.size(); ++i) logo[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
    ASSERT_TRUE(kelvra::writeFileAtomically(m_dir / "art" / "logo.bmp", logo).ok());
    std::vector<std::uint8_t> out;
    EXPECT_EQ(http_fetch("http://127.0.0.1:" + std::to_string(m_port) + "/art/logo.bmp", out),
              logo.size());
    EXPECT_EQ(out, logo);
}

}  // namespace
}  // namespace ventrix::frontend
