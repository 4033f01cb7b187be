// Fuzzes the reader of Wine's registry files with whole files. Beyond "no
// crash, no UB": a file that reads, once written with every section
// regenerated, reads again into the same keys and values, and writing that
// a second time gives the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/wine/wine_registry_file.h"
#include "fuzz/support/invariant.h"

namespace {

using namespace kelvra::wine;

using kelvra::fuzz::require;

bool sameKeys(const WineRegistryFile& a, const WineRegistryFile& b) {
    if (a.keys.size() != b.keys.size()) return false;
    for (std::size_t i = 0; i < a.keys.size(); ++i) {
        const auto& x = a.keys[i];
        const auto& y = b.keys[i];
        if (x.path != y.path || x.values.size() != y.values.size()) return false;
        for (std::size_t v = 0; v < x.values.size(); ++v)
            if (x.values[v].name != y.values[v].name || x.values[v].type != y.values[v].type ||
                x.values[v].data != y.values[v].data)
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = parseWineRegistry(text);
    if (!parsed) return 0;
    for (auto& key : parsed->keys) key.changed = true;
    const std::string written = writeWineRegistry(*parsed);
    auto again = parseWineRegistry(written);
    require(again.ok(), "a written file does not read back");
    require(sameKeys(*parsed, *again), "keys or values change through a write");
    for (auto& key : again->keys) key.changed = true;
    require(writeWineRegistry(*again) == written, "a second write differs from the first");
    return 0;
}
