// Scripts fetched from a real HTTP server on loopback (Python's
// http.server): run only with --allow-remote-scripts, otherwise not loaded
// with the reason in the diagnostics; a local file of the same name wins.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/ventrix/frontend/app/ventrix_sandbox.h"

namespace ventrix::app::testing {
namespace {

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

class RemoteScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.write("served/remote.cfg", R"(message("from the network", "remote");)");
        sandbox.write("served/sub.cfg", R"(message("sub from the network", "remote");)");
        port = freePort();
        const std::string portText = std::to_string(port), dir = (sandbox.work() / "served").string();
        server = ::fork();
        if (server == 0) {
            ::execlp("python3", "python3", "-m", "http.server", portText.c_str(), "--bind", "127.0.0.1",
                     "--directory", dir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Bounded wait for the server to come up.
        for (int i = 0; i < 200 && !answers(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(answers(port)) << "python3 -m http.server did not start";
    }
    void TearDown() override {
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
    }

    std::string address(const std::string& file) const {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + file;
    }

    VentrixSandbox sandbox;
    int port = 0;
    pid_t server = -1;
};

TEST_F(RemoteScriptTest, RunsOnlyWhenAllowed) {
    const RunResult allowed = sandbox.run({"--headless", "+d", "--allow-remote-scripts", address("remote.cfg")});
    EXPECT_EQ(allowed.out, "[box] remote\nfrom the network\n");

    const RunResult refused = sandbox.run({"--headless", "+d", address("remote.cfg")});
    EXPECT_EQ(refused.out, "[box] Parser Errors and Warnings\n"
                           "Error:\"Script \"" + address("remote.cfg") +
                               "\" came over HTTP and was not run: remote scripts need --allow-remote-scripts\", "
                               "line 1:\"" + address("remote.cfg") + "\", near \"\".\n"
                           "[box] Ouch!\nFailed to load script file\n");
    EXPECT_EQ(sandbox.run({"--check", "+d", address("remote.cfg")}).exitCode, 1);
    EXPECT_EQ(sandbox.run({"--check", "+d", "--allow-remote-scripts", address("remote.cfg")}).exitCode, 0);
}

TEST_F(RemoteScriptTest, ScriptReadFollowsTheSameRule) {
    // The slash is the script language's escape character, so each is doubled.
    std::string literal;
    for (char c : address("sub.cfg")) literal += c == '/' ? std::string("//") : std::string(1, c);
    sandbox.write("main.cfg", "object script sc; sc:read(\"" + literal + "\"); sc:run(); message(\"end\", \"e\");");
    EXPECT_EQ(sandbox.run({"--headless", "+d", "main.cfg"}).out, "[box] e\nend\n");
    EXPECT_EQ(sandbox.run({"--headless", "+d", "--allow-remote-scripts", "main.cfg"}).out,
              "[box] remote\nsub from the network\n[box] e\nend\n");
}

TEST_F(RemoteScriptTest, MissingAddressIsNotLoaded) {
    const RunResult result = sandbox.run({"--headless", "+d", "--allow-remote-scripts", address("nothing.cfg")});
    EXPECT_NE(result.out.find("[box] Ouch!\nFailed to load script file\n"), std::string::npos);
}

}  // namespace
}  // namespace ventrix::app::testing
