// Wine's own registry files (system.reg, user.reg in the prefix): a header,
// then one section per key, "[Path\\To\\Key] <time>" followed by "#" lines
// (#time, #class, #link) and value lines in Wine's escaping ("name"="text",
// str(n):"text", dword:, hex:, hex(n): with continued lines). Sections are
// kept as read unless changed, so a rewrite leaves what it did not touch
// byte for byte. Used by the registry bridge around Wine runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace kelvra::wine {

struct WineValue {
    std::string name;                // UTF-8; empty for the default value
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;  // as Wine holds it: text types in UTF-16LE
};

struct WineKey {
    std::string path;                // UTF-8, names separated by single backslashes
    std::string stamp;               // what follows "] " on the key line
    std::vector<std::string> meta;   // the "#..." lines as read
    std::vector<WineValue> values;
    std::string raw;                 // the section as read, reused while unchanged
    bool changed = true;
};

struct WineRegistryFile {
    std::string header;              // everything before the first section
    std::vector<WineKey> keys;
};

// Errors name the line.
Result<WineRegistryFile> parseWineRegistry(std::string_view text);

std::string writeWineRegistry(const WineRegistryFile& file);

// A new key's section stamp and #time line for the current time.
void stampNow(WineKey& key);

}  // namespace kelvra::wine
