// Python's http.server on a free loopback port, serving one folder, for the
// tests that fetch over real sockets. Stopped when the object goes away.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace kelvra::test {

// Runs the server in a forked child and tracks it by pid. A failed fork leaves the pid below 1, so
// neither running() nor the destructor touches any process.
class PythonHttpServer {
public:
    // Starts the server and waits (bounded) until it answers; check running().
    explicit PythonHttpServer(const std::filesystem::path& folder) : m_port(freePort()) {
        // Both strings are built before the fork so the child only reads ready buffers before
        // exec.
        const std::string port = std::to_string(m_port), dir = folder.string();
        m_pid = ::fork();
        // If exec fails, the child leaves at once with status 127 instead of returning into the
        // test program and running its code twice.
        if (m_pid == 0) {
            ::execlp("python3", "python3", "-m", "http.server", port.c_str(), "--bind", "127.0.0.1",
                     "--directory", dir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Polls for at most 200 × 50 ms, which is 10 seconds. The constructor returns even if the
        // server never answers, which is why callers check running().
        for (int i = 0; i < 200 && !answers(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // SIGTERM stops the server, and waitpid reaps it so no zombie is left.
    ~PythonHttpServer() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    PythonHttpServer(const PythonHttpServer&) = delete;
    PythonHttpServer& operator=(const PythonHttpServer&) = delete;

    int port() const { return m_port; }
    bool running() const { return m_pid > 0 && answers(); }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
    }

private:
    // Binding to port 0 lets the kernel pick a free loopback port, which getsockname reads back.
    // The socket is closed so Python can bind that port.
    static int freePort() {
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
    // Makes one connect attempt. It succeeds only while something listens on the port.
    bool answers() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }

    int m_port;
    pid_t m_pid = -1;
};

}  // namespace kelvra::test
