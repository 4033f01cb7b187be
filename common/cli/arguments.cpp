// Option parsing for the tools (see arguments.h).
#include "common/cli/arguments.h"

#include <cerrno>
#include <cstdlib>

namespace kelvra::cli {

kelvra::Result<std::uint32_t> parseNumber(const std::string& text) {
    // strtoull would accept a leading '-' and negate the value, turning "-1" into
    // 18446744073709551615, so signs are refused here first.
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return kelvra::makeError("'" + text + "' is not an unsigned number");
    errno = 0;
    char* end = nullptr;
    // Base 0 reads "0x" as hexadecimal and also reads a leading 0 as octal, so "010" gives 8.
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // end must reach the terminator, which refuses "12abc"; errno catches values past unsigned
    // long long; the bound catches "0x100000000" (4294967296).
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull)
        return kelvra::makeError("'" + text + "' is not an unsigned 32-bit number");
    return static_cast<std::uint32_t>(v);
}

kelvra::Result<Arguments> Arguments::parse(const std::vector<std::string>& args, const std::set<std::string>& valued,
                                           const std::set<std::string>& switches,
                                           const std::set<std::string>& repeatable) {
    Arguments out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takesValue = valued.count(a) || repeatable.count(a);
        // The missing value is caught before anything else, so a valued option as the last word
        // fails rather than reading past args.
        if (takesValue && i + 1 >= args.size()) return kelvra::makeError("option " + a + " needs a value");
        // A name found in more than one set is taken as a switch first, then as repeatable, then
        // as valued.
        if (switches.count(a)) {
            out.m_switches.insert(a);
        } else if (repeatable.count(a)) {
            // ++i consumes the value word, so it is never read as an option itself: "-o --x" gives
            // -o the value "--x".
            out.m_repeated[a].push_back(args[++i]);
        } else if (valued.count(a)) {
            if (out.m_values.count(a)) return kelvra::makeError("option " + a + " given twice");
            out.m_values[a] = args[++i];
        } else if (a.rfind("--", 0) != 0 || a.size() == 2) {
            out.m_positional.push_back(a);
        } else {
            return kelvra::makeError("unknown option " + a);
        }
    }
    return out;
}

std::vector<std::string> Arguments::all(const std::string& name) const {
    auto it = m_repeated.find(name);
    // Returns a copy, and an empty list when the option never appeared.
    return it == m_repeated.end() ? std::vector<std::string>{} : it->second;
}

kelvra::Result<std::string> Arguments::text(const std::string& name) const {
    auto it = m_values.find(name);
    if (it == m_values.end()) return kelvra::makeError("option " + name + " is required");
    return it->second;
}

kelvra::Result<std::uint32_t> Arguments::number(const std::string& name, std::uint32_t fallback) const {
    auto it = m_values.find(name);
    // An absent option gives fallback without parsing anything; a present but bad one gives an
    // error naming the option.
    if (it == m_values.end()) return fallback;
    auto v = parseNumber(it->second);
    if (!v) return kelvra::makeError("option " + name + ": " + v.error().message);
    return v;
}

kelvra::Result<std::uint32_t> Arguments::requiredNumber(const std::string& name) const {
    // Presence is checked first so that number's fallback of 0 can never stand in for a missing
    // option.
    if (!m_values.count(name)) return kelvra::makeError("option " + name + " is required");
    return number(name, 0);
}

kelvra::Result<std::vector<std::uint32_t>> Arguments::numberList(const std::string& name, std::size_t count) const {
    auto t = text(name);
    if (!t) return t.error();
    std::vector<std::uint32_t> out;
    std::size_t start = 0;
    for (;;) {
        // The text is split at every comma; an empty piece, as in "1,,2" or a trailing comma,
        // fails because parseNumber refuses empty text.
        const std::size_t comma = t->find(',', start);
        auto v = parseNumber(t->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!v) return kelvra::makeError("option " + name + ": " + v.error().message);
        out.push_back(*v);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // The count is checked only after every piece has parsed, so "1,2,3" with count 3 gives {1, 2,
    // 3}, while "1,2" gives the count error.
    if (out.size() != count)
        return kelvra::makeError("option " + name + " needs " + std::to_string(count) + " comma-separated numbers");
    return out;
}

}  // namespace kelvra::cli
