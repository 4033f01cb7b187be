// Address parsing and the request line for http_fetch.
#include <algorithm>
#include <cctype>

#include "ventrix/frontend/http_fetch.h"

namespace kelvra::ventrix::frontend {
namespace {

// Built by appending: g++ 12 warns falsely on a literal + string join here.
std::string quoted(std::string_view text) {
    std::string out(1, '"');
    out.append(text);
    out += '"';
    return out;
}

constexpr std::string_view kPrefix = "http://";

// The C library's text-to-integer reading: leading blanks, a sign, digits up
// to the first non-digit; saturates instead of overflowing.
long long leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    // Clamping to 2^40 before the next digit keeps value * 10 + 9 far inside long long, so any run
    // of digits yields a value out of port range instead of overflowing.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 40);
    return negative ? -value : value;
}

}  // namespace

kelvra::Result<HttpAddress> parseHttpAddress(std::string_view address) {
    if (address.substr(0, kPrefix.size()) != kPrefix)
        return kelvra::makeError(quoted(address) + " does not begin with http://");
    const std::string_view rest = address.substr(kPrefix.size());
    const std::size_t hostEnd = rest.find_first_of(":/");
    HttpAddress parsed;
    parsed.host = std::string(rest.substr(0, hostEnd));
    // With neither a port nor a path, the defaults of HttpAddress stand: port 80 and path "/".
    if (hostEnd == std::string_view::npos) return parsed;

    std::size_t pathStart = hostEnd;
    if (rest[hostEnd] == ':') {
        // Trailing text after the digits is ignored: ":80abc/x" reads as port 80, and ":abc" reads
        // as 0, which is refused.
        const long long port = leadingInteger(rest.substr(hostEnd + 1));
        if (port < 1 || port > 65535)
            return kelvra::makeError(quoted(address) + " has no usable port");
        parsed.port = static_cast<int>(port);
        // The path is searched for only after the port, and when there is none the default "/" is
        // kept.
        pathStart = rest.find('/', hostEnd + 1);
    }
    if (pathStart != std::string_view::npos) parsed.path = std::string(rest.substr(pathStart));
    return parsed;
}

kelvra::Result<std::string> buildRequest(const HttpAddress& address) {
    std::string request = "GET " + address.path + "\n";
    // "GET " plus the path plus "\n" plus the terminating zero is six bytes more than the path, so
    // paths of up to 2042 bytes pass.
    if (request.size() + 1 > kMaxRequestLength)
        return kelvra::makeError("the path is too long for a request (" +
                                 std::to_string(address.path.size()) + " bytes)");
    return request;
}

}  // namespace kelvra::ventrix::frontend
