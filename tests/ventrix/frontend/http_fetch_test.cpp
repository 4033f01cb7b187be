// http_fetch: address parsing, the request line and its limit, and fetches
// from a real loopback server that answers in every way that matters.
#include <gtest/gtest.h>

#include "tests/ventrix/frontend/test_http_server.h"
#include "ventrix/frontend/http_fetch.h"

namespace kelvra::ventrix::frontend {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Reply;
using test::TestHttpServer;

// When ok is false, host, port and path are not checked.
struct AddressCase {
    const char* address;
    bool ok;
    const char* host;
    int port;
    const char* path;
};

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, Parses) {
    const AddressCase& c = GetParam();
    auto parsed = parseHttpAddress(c.address);
    ASSERT_EQ(parsed.ok(), c.ok) << c.address;
    if (!c.ok) return;
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
    EXPECT_EQ(parsed->path, c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressTest,
    ::testing::Values(AddressCase{"http://cd.example", true, "cd.example", 80, "/"},
                      AddressCase{"http://cd.example:8080", true, "cd.example", 8080, "/"},
                      AddressCase{"http://cd.example/a/b.cfg", true, "cd.example", 80, "/a/b.cfg"},
                      AddressCase{"http://cd.example:81/x?y", true, "cd.example", 81, "/x?y"},
                      AddressCase{"http://h:8080abc/p", true, "h", 8080, "/p"},
                      AddressCase{"http://h: 99/p", true, "h", 99, "/p"},
                      AddressCase{"http://", true, "", 80, "/"},
                      AddressCase{"HTTP://cd.example/", false, "", 0, ""},
                      AddressCase{"ftp://cd.example/", false, "", 0, ""},
                      AddressCase{"cd.example", false, "", 0, ""},
                      AddressCase{"http://h:0/", false, "", 0, ""},
                      AddressCase{"http://h:65536/", false, "", 0, ""},
                      AddressCase{"http://h:99999999999999999999/", false, "", 0, ""},
                      AddressCase{"http://h:x/", false, "", 0, ""}));

// The request is the bare "GET path\n" line, with no version or headers.
TEST(RequestTest, IsTheSimpleRequestAndNeverOverflows) {
    EXPECT_EQ(*buildRequest({"h", 80, "/a.cfg"}), "GET /a.cfg\n");
    const std::string longest(kMaxRequestLength - 6, 'p');  // "GET " + path + "\n" + zero
    // A path of kMaxRequestLength - 6 fills the limit exactly, and one more character is refused.
    EXPECT_TRUE(buildRequest({"h", 80, longest}).ok());
    EXPECT_FALSE(buildRequest({"h", 80, longest + "p"}).ok());
}

Bytes body(std::size_t size) {
    Bytes data(size);
    // The i >> 9 term changes the pattern every 512 bytes.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
    return data;
}

std::string local(int port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

TEST(HttpFetchTest, ReceivesTheWholeReplyInSeveralBlocks) {
    const Bytes expected = body(10000);
    TestHttpServer server(Reply::Body, expected);
    Bytes out;
    EXPECT_EQ(http_fetch(local(server.port(), "/data/logo.bmp"), out), expected.size());
    EXPECT_EQ(out, expected);
    // The server records the exact request line it received.
    EXPECT_EQ(server.request(), "GET /data/logo.bmp\n");
}

TEST(HttpFetchTest, AddressWithoutPathRequestsTheRoot) {
    TestHttpServer server(Reply::Body, body(5));
    Bytes out;
    EXPECT_EQ(http_fetch("http://127.0.0.1:" + std::to_string(server.port()), out), 5u);
    EXPECT_EQ(server.request(), "GET /\n");
}

TEST(HttpFetchTest, SecondFetchInTheProcessWorksToo) {
    // Each pass gets a new server and port, so the second fetch depends on nothing the first left
    // behind.
    for (int i = 0; i < 2; ++i) {
        TestHttpServer server(Reply::Body, body(100));
        Bytes out;
        EXPECT_EQ(http_fetch(local(server.port(), "/"), out), 100u);
    }
}

struct FailureCase {
    const char* name;
    Reply reply;
    std::size_t bodySize;
    HttpFetchSettings settings;
};

class HttpFailureTest : public ::testing::TestWithParam<FailureCase> {};

// Every failure must carry a non-empty message.
TEST_P(HttpFailureTest, FailsCleanly) {
    const FailureCase& c = GetParam();
    TestHttpServer server(c.reply, body(c.bodySize));
    auto reply = fetchHttp(local(server.port(), "/x"), c.settings);
    ASSERT_FALSE(reply.ok());
    EXPECT_FALSE(reply.error().message.empty());
}

// {100000, 30000} limits a 300000-byte body to 100000 bytes. {1 << 20, 200} gives a 1 MiB limit
// and cuts the second setting from 30000 to 200 for the server that never answers.
INSTANTIATE_TEST_SUITE_P(
    Replies, HttpFailureTest,
    ::testing::Values(FailureCase{"Empty", Reply::Empty, 0, {}},
                      FailureCase{"LargerThanTheLimit", Reply::Body, 300000, {100000, 30000}},
                      FailureCase{"ResetMidway", Reply::ResetAfterSome, 2000, {}},
                      FailureCase{"StalledServer", Reply::Silent, 0, {1 << 20, 200}}),
    [](const auto& p) { return std::string(p.param.name); });

// Together with LargerThanTheLimit this shows the limit is inclusive: exactly 100000 bytes pass.
TEST(HttpFetchTest, ReplyExactlyAtTheLimitIsAccepted) {
    TestHttpServer server(Reply::Body, body(100000));
    auto reply = fetchHttp(local(server.port(), "/x"), {100000, 30000});
    ASSERT_TRUE(reply.ok()) << reply.error().message;
    EXPECT_EQ(reply->size(), 100000u);
}

TEST(HttpFetchTest, FailuresBeforeAnyTrafficGiveNothing) {
    // The buffer starts nonempty to show a failure clears it.
    Bytes out{1, 2, 3};
    // The cases are another scheme, a host under .invalid that cannot resolve, a 3000-digit port
    // and a 3000-character path.
    EXPECT_EQ(http_fetch("file:///etc/passwd", out), 0u);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(http_fetch("http://no-such-host.invalid/", out), 0u);
    EXPECT_EQ(http_fetch("http://127.0.0.1:" + std::string(3000, '1'), out), 0u);
    EXPECT_EQ(http_fetch("http://127.0.0.1/" + std::string(3000, 'p'), out), 0u);
}

TEST(HttpFetchTest, RefusedConnectionGivesNothing) {
    int port = 0;
    {
        TestHttpServer server(Reply::Empty);  // take a free port, then let it go
        port = server.port();
        Bytes ignored;
        http_fetch(local(port, "/"), ignored);
    }
    // The server that owned this port has been destroyed, so the connection is refused and nothing
    // is returned.
    Bytes out;
    EXPECT_EQ(http_fetch(local(port, "/"), out), 0u);
}

}  // namespace
}  // namespace kelvra::ventrix::frontend
