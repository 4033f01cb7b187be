// The socket side of http_fetch: resolve, connect, send the one request line
// and collect everything until the peer closes, bounded in size and in how long
// the peer may stay silent.
#include "ventrix/frontend/http_fetch.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kelvra::ventrix::frontend {
namespace {

// Owns one descriptor and closes it when destroyed; copying is deleted so it is never closed
// twice.
class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Reads errno at the moment of the call, so it must come before anything else that can change
// errno.
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Frees getaddrinfo's list on every return path of openConnection.
struct AddressList {
    addrinfo* list = nullptr;
    ~AddressList() {
        if (list) freeaddrinfo(list);
    }
};

// Waits until the socket is ready for `events`; false on a timeout or error.
bool waitFor(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    for (;;) {
        // Each retry after EINTR waits the full timeout again, so the timeout bounds one quiet
        // spell, not the whole call.
        const int ready = ::poll(&entry, 1, timeoutMs);
        if (ready > 0) return true;
        if (ready == 0) {
            // Set so that callers can tell a timeout from a poll failure, as receiveAll does.
            errno = ETIMEDOUT;
            return false;
        }
        if (errno != EINTR) return false;
    }
}

// Binds to any local address of the family (as the original did) and connects
// without blocking past the stall timeout.
kelvra::Status connectTo(int fd, const addrinfo& remote, int timeoutMs) {
    // A zeroed address of the remote's family is the wildcard address with port 0, so the kernel
    // picks both.
    sockaddr_storage local{};
    local.ss_family = static_cast<sa_family_t>(remote.ai_family);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), remote.ai_addrlen) != 0)
        return kelvra::makeError(systemError("bind"));
    // From here on the socket stays non-blocking, which is why the send and receive loops wait
    // with poll and retry on EAGAIN.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    if (::connect(fd, remote.ai_addr, remote.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) return kelvra::makeError(systemError("connect"));
        if (!waitFor(fd, POLLOUT, timeoutMs)) return kelvra::makeError(systemError("connect"));
        // Writability only says the attempt finished; SO_ERROR says whether it succeeded.
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            errno = error;
            return kelvra::makeError(systemError("connect"));
        }
    }
    return kelvra::success();
}

kelvra::Result<int> openConnection(const HttpAddress& address, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    AddressList addresses;
    const std::string port = std::to_string(address.port);
    if (address.host.empty() ||
        ::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &addresses.list) != 0)
        return kelvra::makeError("cannot resolve host \"" + address.host + "\"");

    // IPv4 first, as the original resolver returned only those; then the rest.
    std::vector<const addrinfo*> candidates;
    for (const addrinfo* a = addresses.list; a; a = a->ai_next)
        if (a->ai_family == AF_INET) candidates.push_back(a);
    for (const addrinfo* a = addresses.list; a; a = a->ai_next)
        if (a->ai_family != AF_INET) candidates.push_back(a);

    std::string lastError = "no address";
    for (const addrinfo* candidate : candidates) {
        // SOCK_CLOEXEC keeps the descriptor from being inherited by programs started with exec.
        const int fd = ::socket(candidate->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            lastError = systemError("socket");
            continue;
        }
        auto status = connectTo(fd, *candidate, timeoutMs);
        // The caller takes ownership of the descriptor and must close it; fetchHttp hands it
        // straight to a Socket.
        if (status) return fd;
        ::close(fd);
        lastError = status.error().message;
    }
    // For example "host:80: connect: Connection refused" after the last candidate failed.
    return kelvra::makeError(address.host + ":" + port + ": " + lastError);
}

kelvra::Status sendRequest(int fd, const std::string& request, int timeoutMs) {
    std::size_t sent = 0;
    while (sent < request.size()) {
        if (!waitFor(fd, POLLOUT, timeoutMs)) return kelvra::makeError(systemError("send"));
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE.
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A zero-byte send counts as failure so the loop cannot spin forever.
        if (n <= 0) return kelvra::makeError(systemError("send"));
        sent += static_cast<std::size_t>(n);
    }
    // The simple request has nothing after its line; saying so lets servers
    // that wait for more (header lines) answer at once.
    ::shutdown(fd, SHUT_WR);
    return kelvra::success();
}

kelvra::Result<std::vector<std::uint8_t>> receiveAll(int fd, const HttpFetchSettings& settings) {
    std::vector<std::uint8_t> reply;
    std::uint8_t block[kReceiveBlockSize];
    for (;;) {
        // The stall timeout applies to each wait, so a peer that trickles bytes is stopped only by
        // maxResponseBytes.
        if (!waitFor(fd, POLLIN, settings.stallTimeoutMs)) {
            if (errno == ETIMEDOUT)
                return kelvra::makeError("the server sent nothing for " +
                                         std::to_string(settings.stallTimeoutMs) + " ms");
            return kelvra::makeError(systemError("receive"));
        }
        const ssize_t n = ::recv(fd, block, sizeof block, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return kelvra::makeError(systemError("receive"));
        // An orderly close by the peer ends the reply.
        if (n == 0) return reply;
        // Checked before appending, so the reply never grows past the limit (64 MiB by default).
        if (reply.size() + static_cast<std::size_t>(n) > settings.maxResponseBytes)
            return kelvra::makeError("the reply is larger than " +
                                     std::to_string(settings.maxResponseBytes) + " bytes");
        reply.insert(reply.end(), block, block + n);
    }
}

}  // namespace

HttpFetchSettings& httpFetchSettings() {
    // Created on first use and shared by every http_fetch call, so a change affects all later
    // fetches.
    static HttpFetchSettings settings;
    return settings;
}

kelvra::Result<std::vector<std::uint8_t>> fetchHttp(std::string_view address,
                                                   const HttpFetchSettings& settings) {
    auto parsed = parseHttpAddress(address);
    if (!parsed) return parsed.error();
    // The request is built before connecting, so a path that is too long fails without any network
    // traffic.
    auto request = buildRequest(*parsed);
    if (!request) return request.error();
    auto fd = openConnection(*parsed, settings.stallTimeoutMs);
    if (!fd) return fd.error();
    // Wrapped at once so every later return closes the descriptor.
    Socket socket(*fd);
    if (auto status = sendRequest(socket.fd(), *request, settings.stallTimeoutMs); !status)
        return status.error();
    auto reply = receiveAll(socket.fd(), settings);
    if (reply && reply->empty()) return kelvra::makeError("the server sent nothing");
    return reply;
}

std::size_t http_fetch(std::string_view address, std::vector<std::uint8_t>& out) {
    // Cleared first so any failure leaves `out` empty; the error's text is dropped here.
    out.clear();
    auto reply = fetchHttp(address, httpFetchSettings());
    if (!reply) return 0;
    out = std::move(*reply);
    return out.size();
}

}  // namespace kelvra::ventrix::frontend
