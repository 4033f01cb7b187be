// Fuzzes what an "http://" address and a peer's reply can do to the fetch:
// the whole input is parsed as an address, then served as the reply of a
// server on the loopback interface. A reply within the size limit comes back
// byte for byte, an empty or oversized one is a failure; nothing may crash,
// hang or read out of bounds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ventrix/frontend/http_fetch.h"

namespace {

using kelvra::ventrix::frontend::HttpFetchSettings;

// Accepts one connection, reads the request line, sends the reply, closes.
class OneReplyServer {
public:
    explicit OneReplyServer(std::string_view reply) : m_reply(reply) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~OneReplyServer() {
        m_thread.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    void serve() {
        const int peer = ::accept(m_listener, nullptr, nullptr);
        if (peer < 0) return;
        char c = 0;
        while (::recv(peer, &c, 1, 0) == 1 && c != '\n') {
        }
        for (std::size_t sent = 0; sent < m_reply.size();) {
            const ssize_t n = ::send(peer, m_reply.data() + sent, m_reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::close(peer);
    }

    std::string m_reply;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto address = kelvra::ventrix::frontend::parseHttpAddress(input)) (void)kelvra::ventrix::frontend::buildRequest(*address);

    HttpFetchSettings settings;
    settings.maxResponseBytes = 4096;
    settings.stallTimeoutMs = 5000;
    OneReplyServer server(input);
    auto reply = kelvra::ventrix::frontend::fetchHttp("http://127.0.0.1:" + std::to_string(server.port()) + "/f", settings);
    const bool fits = size > 0 && size <= settings.maxResponseBytes;
    if (reply.ok() != fits) std::abort();
    if (fits && std::string_view(reinterpret_cast<const char*>(reply->data()), reply->size()) != input) std::abort();
    return 0;
}
