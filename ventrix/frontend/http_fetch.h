// Fetching a resource named by an "http://" address: the simple one-line GET
// request, the whole reply returned byte for byte as the peer sent it until it
// closed. load_resource uses this as its last resort, for scripts, bitmaps and
// sounds alike.
//
// POSIX sockets need no process-wide start-up, so nothing is started once per
// process here; the one process-wide hazard, SIGPIPE on a peer that closed
// early, is avoided per send, and no signal setting of the process is changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace kelvra::ventrix::frontend {

struct HttpAddress {
    std::string host;
    int port = 80;
    std::string path = "/";
};

// The request line "GET <path>\n" must fit a buffer of this many bytes with its
// terminating zero; longer paths are refused, never cut.
inline constexpr std::size_t kMaxRequestLength = 2048;
inline constexpr std::size_t kReceiveBlockSize = 4096;

struct HttpFetchSettings {
    // A reply larger than this fails instead of exhausting memory.
    std::size_t maxResponseBytes = std::size_t{64} << 20;
    // Connecting, sending or waiting for the next bytes longer than this fails.
    int stallTimeoutMs = 30000;
};

// The settings http_fetch uses; the front end may change them at start-up.
HttpFetchSettings& httpFetchSettings();

// Splits "http://host[:port][/path]"; fails without the prefix (compared with
// letter case) or with a port outside 1 to 65535.
kelvra::Result<HttpAddress> parseHttpAddress(std::string_view address);

// "GET <path>\n", or an error when it would not fit kMaxRequestLength.
kelvra::Result<std::string> buildRequest(const HttpAddress& address);

// The whole reply, or why there is none (an empty reply is a failure too).
kelvra::Result<std::vector<std::uint8_t>> fetchHttp(std::string_view address,
                                                   const HttpFetchSettings& settings);

// The reply's size with the bytes in `out`; 0 (and `out` empty) on any failure.
std::size_t http_fetch(std::string_view address, std::vector<std::uint8_t>& out);

}  // namespace kelvra::ventrix::frontend
