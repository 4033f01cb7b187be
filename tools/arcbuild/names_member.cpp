// Writing and reading the names member's text.
#include "tools/arcbuild/names_member.h"

namespace kelvra::tools::arcbuild {

// Every name, the last one included, ends with CR-LF. No names give empty contents.
std::vector<std::uint8_t> namesMemberContents(std::span<const std::string> names) {
    std::vector<std::uint8_t> text;
    for (const std::string& name : names) {
        text.insert(text.end(), name.begin(), name.end());
        text.push_back('\r');
        text.push_back('\n');
    }
    return text;
}

// Lines are split at LF only, and one CR just before it is dropped. The final flush picks up a
// last line without an LF. Empty names are not returned, so they do not survive a round trip.
std::vector<std::string> parseNamesMember(std::span<const std::uint8_t> contents) {
    std::vector<std::string> names;
    std::string line;
    auto flush = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) names.push_back(std::move(line));
        line.clear();
    };
    for (std::uint8_t byte : contents) {
        if (byte == '\n') flush();
        else line.push_back(static_cast<char>(byte));
    }
    flush();
    return names;
}

}  // namespace kelvra::tools::arcbuild
