// Scripts fetched from a real HTTP server on loopback (Python's
// http.server): run only with --allow-remote-scripts, otherwise not loaded
// with the reason in the diagnostics; a local file of the same name wins.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/python_http_server.h"
#include "tests/ventrix/frontend/app/ventrix_sandbox.h"

namespace kelvra::ventrix::frontend::app::test {
namespace {

// Each test gets a sandbox and a Python HTTP server serving its work/served folder on the port the
// server reports. Local scripts live in the work folder itself, outside what is served.
class RemoteScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.write("served/remote.cfg", R"(message("from the network", "remote");)");
        sandbox.write("served/sub.cfg", R"(message("sub from the network", "remote");)");
        // Started after both scripts are written. ASSERT_TRUE in SetUp skips the test body when
        // python3 is absent or the server did not start.
        server = std::make_unique<kelvra::test::PythonHttpServer>(sandbox.work() / "served");
        ASSERT_TRUE(server->running()) << "python3 -m http.server did not start";
        port = server->port();
    }
    void TearDown() override {
        // Stops the server before the sandbox removes the folder it serves.
        server.reset();
    }

    std::string address(const std::string& file) const {
        return "http://127.0.0.1:" + std::to_string(port) + "/" + file;
    }

    VentrixSandbox sandbox;
    int port = 0;
    std::unique_ptr<kelvra::test::PythonHttpServer> server;
};

TEST_F(RemoteScriptTest, RunsOnlyWhenAllowed) {
    const RunResult allowed = sandbox.run({"--headless", "+d", "--allow-remote-scripts", address("remote.cfg")});
    EXPECT_EQ(allowed.out, "[box] remote\nfrom the network\n");

    // Without the flag the script is not run. The reason appears in the parser-diagnostics box,
    // followed by the load-failure box.
    const RunResult refused = sandbox.run({"--headless", "+d", address("remote.cfg")});
    EXPECT_EQ(refused.out, "[box] Parser Errors and Warnings\n"
                           "Error:\"Script \"" + address("remote.cfg") +
                               "\" came over HTTP and was not run: remote scripts need --allow-remote-scripts\", "
                               "line 1:\"" + address("remote.cfg") + "\", near \"\".\n"
                           "[box] Ouch!\nFailed to load script file\n");
    // The check mode reports the same refusal through its exit status.
    EXPECT_EQ(sandbox.run({"--check", "+d", address("remote.cfg")}).exitCode, 1);
    EXPECT_EQ(sandbox.run({"--check", "+d", "--allow-remote-scripts", address("remote.cfg")}).exitCode, 0);
}

TEST_F(RemoteScriptTest, ScriptReadFollowsTheSameRule) {
    // The slash is the script language's escape character, so each is doubled.
    std::string literal;
    for (char c : address("sub.cfg")) literal += c == '/' ? std::string("//") : std::string(1, c);
    sandbox.write("main.cfg", "object script sc; sc:read(\"" + literal + "\"); sc:run(); message(\"end\", \"e\");");
    // Refused here, so sc:read leaves no script, sc:run prints nothing, and only "end" appears.
    EXPECT_EQ(sandbox.run({"--headless", "+d", "main.cfg"}).out, "[box] e\nend\n");
    EXPECT_EQ(sandbox.run({"--headless", "+d", "--allow-remote-scripts", "main.cfg"}).out,
              "[box] remote\nsub from the network\n[box] e\nend\n");
}

TEST_F(RemoteScriptTest, MissingAddressIsNotLoaded) {
    const RunResult result = sandbox.run({"--headless", "+d", "--allow-remote-scripts", address("nothing.cfg")});
    // Only the load-failure box is checked; the diagnostics text for a missing address is not
    // pinned by this test.
    EXPECT_NE(result.out.find("[box] Ouch!\nFailed to load script file\n"), std::string::npos);
}

}  // namespace
}  // namespace kelvra::ventrix::frontend::app::test
