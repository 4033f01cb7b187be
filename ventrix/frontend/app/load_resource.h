// `load_resource`: one named resource read whole into memory, from a file,
// else an archive member, else an "http://" address. Shared by the script
// loader at start-up, `script.read`, `sound` and the windows' bitmaps
// (through Platform::loadResource).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kelvra::ventrix::frontend::app {

enum class ResourceSource { kNone, kFile, kArchive, kHttp };

struct LoadedResource {
    std::vector<std::uint8_t> bytes;  // empty on failure
    ResourceSource source = ResourceSource::kNone;
};

// The size is bytes.size(); 0 means failure, an empty file included.
LoadedResource load_resource(std::string_view name);

}  // namespace kelvra::ventrix::frontend::app
