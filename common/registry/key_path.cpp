// Key names and paths: the code behind key_path.h.
#include "common/registry/key_path.h"

#include <cstdint>

namespace kelvra::registry {

namespace {

// Compares through foldName, so "hklm" matches "HKLM".
bool equalsAscii(std::string_view a, std::string_view b) { return foldName(a) == foldName(b); }

// Upper case of a two-byte UTF-8 letter lead, rest; false when it has none.
bool upperTwoByte(std::uint8_t lead, std::uint8_t rest, std::string& out) {
    // Each of these upper-case letters lies 0x20 lower in the second byte under the same lead:
    // rest 0xA9 becomes 0x89.
    if (lead == 0xC3 && rest >= 0xA0 && rest <= 0xBE && rest != 0xB7) {  // à..þ except ÷
        out += static_cast<char>(lead);
        out += static_cast<char>(rest - 0x20);
        return true;
    }
    // The upper case has a different lead byte, so both bytes are written; the length is still
    // two.
    if (lead == 0xC3 && rest == 0xBF) {  // ÿ -> Ÿ
        out += "\xC5\xB8";
        return true;
    }
    // These three lie one below their lower case: rest 0xA1 becomes 0xA0.
    if (lead == 0xC5 && (rest == 0xA1 || rest == 0x93 || rest == 0xBE)) {  // š œ ž
        out += static_cast<char>(lead);
        out += static_cast<char>(rest - 1);
        return true;
    }
    return false;
}

}  // namespace

// Only ASCII a..z and the listed two-byte letters change. Every other byte, including invalid
// UTF-8, is copied as is, so the output always has the input's byte length.
std::string foldName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto b = static_cast<std::uint8_t>(name[i]);
        if (b >= 'a' && b <= 'z') {
            out += static_cast<char>(b - 'a' + 'A');
        } else if ((b == 0xC3 || b == 0xC5) && i + 1 < name.size() &&
                   upperTwoByte(b, static_cast<std::uint8_t>(name[i + 1]), out)) {
            // Skips the second byte, which upperTwoByte has already written.
            ++i;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

// Counts every byte that is not a continuation byte (10xxxxxx), so the two bytes of "é" count as
// one.
std::size_t nameLength(std::string_view utf8) {
    std::size_t count = 0;
    for (char c : utf8) count += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
    return count;
}

// Depth is checked first: 3 names below a key 510 deep make 513 > 512 and give the depth message
// even when a name is also too long.
std::optional<std::string> keyLimitViolation(const std::vector<std::string>& names, std::size_t depth) {
    if (depth + names.size() > kMaxKeyDepth)
        return "a key may be at most " + std::to_string(kMaxKeyDepth) + " levels deep (this one would be " +
               std::to_string(depth + names.size()) + ")";
    for (const auto& name : names)
        if (nameLength(name) > kMaxKeyNameLength)
            return "a key name may have at most " + std::to_string(kMaxKeyNameLength) + " characters";
    return std::nullopt;
}

std::optional<std::vector<std::string>> splitKeyPath(std::string_view path) {
    std::vector<std::string> names;
    if (path.empty()) return names;
    if (path.front() == '\\') return std::nullopt;
    // Only one trailing backslash is dropped: "A\\" becomes "A\", and the empty last name then
    // fails the check below.
    if (path.back() == '\\') path.remove_suffix(1);
    std::size_t start = 0;
    // Continuing while start equals the length catches an empty name after a final backslash.
    // "A\B" stops once start reaches 4.
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end == start) return std::nullopt;
        names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::optional<HKEY> rootByName(std::string_view name) {
    // Only these four spellings, in any case, are known roots.
    if (equalsAscii(name, "HKEY_LOCAL_MACHINE") || equalsAscii(name, "HKLM")) return HKEY_LOCAL_MACHINE;
    if (equalsAscii(name, "HKEY_CURRENT_USER") || equalsAscii(name, "HKCU")) return HKEY_CURRENT_USER;
    return std::nullopt;
}

const char* rootName(HKEY root) {
    // Any root other than HKEY_CURRENT_USER is named HKEY_LOCAL_MACHINE.
    return root == HKEY_CURRENT_USER ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

std::optional<FullKeyPath> parseFullKeyPath(std::string_view path) {
    // With no backslash the whole path must be a root and subKey stays empty. "HKLM\Software\X"
    // gives subKey "Software\X", which is not checked here; splitKeyPath refuses empty names
    // later.
    std::size_t slash = path.find('\\');
    auto root = rootByName(path.substr(0, slash));
    if (!root) return std::nullopt;
    FullKeyPath full;
    full.root = *root;
    if (slash != std::string_view::npos) full.subKey = std::string(path.substr(slash + 1));
    return full;
}

}  // namespace kelvra::registry
