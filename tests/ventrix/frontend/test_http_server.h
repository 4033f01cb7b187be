// A one-connection HTTP test server on loopback for http_fetch's tests: it
// records the request line and answers in a chosen way (a body, a large body,
// nothing, a reset, or silence until the client gives up).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace kelvra::ventrix::frontend::test {

enum class Reply { Body, Empty, ResetAfterSome, Silent };

class TestHttpServer {
public:
    TestHttpServer(Reply reply, std::vector<std::uint8_t> body = {})
        : m_reply(reply), m_body(std::move(body)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_listener, 1);
        m_thread = std::thread([this] { serveOne(); });
    }
    ~TestHttpServer() {
        m_thread.join();
        ::close(m_listener);
    }

    int port() const { return m_port; }
    // Valid after the fetch returned.
    const std::string& request() const { return m_request; }

private:
    void serveOne() {
        pollfd entry{m_listener, POLLIN, 0};
        if (::poll(&entry, 1, 20000) <= 0) return;  // nobody came
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0) return;
        char buffer[4096];
        while (m_request.find('\n') == std::string::npos) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            m_request.append(buffer, static_cast<std::size_t>(n));
        }
        switch (m_reply) {
        case Reply::Body: sendAll(client, m_body.data(), m_body.size()); break;
        case Reply::Empty: break;
        case Reply::ResetAfterSome: {
            sendAll(client, m_body.data(), m_body.size());
            linger hard{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            break;
        }
        case Reply::Silent:
            // Wait for the client to give up and close its end.
            while (::recv(client, buffer, sizeof buffer, 0) > 0) {
            }
            break;
        }
        ::close(client);
    }
    static void sendAll(int fd, const std::uint8_t* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0) return;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    }

    Reply m_reply;
    std::vector<std::uint8_t> m_body;
    int m_listener = -1;
    int m_port = 0;
    std::string m_request;
    std::thread m_thread;
};

}  // namespace kelvra::ventrix::frontend::test
