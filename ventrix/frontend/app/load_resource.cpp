// The three places a resource may come from, tried in a fixed order: a file
// always wins over an archive member of the same name, and the network is
// only asked when neither has it.
#include "ventrix/frontend/app/load_resource.h"

#include <filesystem>
#include <system_error>

#include "common/base/file_io.h"
#include "ventrix/file/trees.h"
#include "ventrix/frontend/app/app_services.h"
#include "ventrix/frontend/http_fetch.h"

namespace kelvra::ventrix::frontend::app {
namespace {

constexpr std::string_view kHttpPrefix = "http://";

// The name is tried first as a host path and only then through hostPath, so both host paths and
// script-style paths are found; a folder, a missing file or a failed read all give an empty
// vector.
std::vector<std::uint8_t> fromFile(std::string_view name) {
    if (name.empty()) return {};
    std::error_code ec;
    std::filesystem::path path(name);
    if (!std::filesystem::is_regular_file(path, ec)) {
        path = hostPath(name);
        if (!std::filesystem::is_regular_file(path, ec)) return {};
    }
    auto bytes = kelvra::readWholeFile(path);
    if (!bytes) return {};
    return std::move(bytes.value());
}

// The size comes from seeking to the end and telling. A failed seek, a size of 0 or a short read
// all give an empty vector, which load_resource takes as "not here". Any handle that opened is
// closed.
std::vector<std::uint8_t> fromArchive(std::string_view name) {
    const int handle = file::tree_open(name);
    if (handle == file::NULL_TREE_HANDLE) return {};
    std::vector<std::uint8_t> bytes;
    if (file::tree_seek(handle, 0, file::kSeekEnd) == 0) {
        const std::int64_t size = file::tree_tell(handle);
        if (size > 0 && file::tree_seek(handle, 0, file::kSeekSet) == 0) {
            bytes.resize(static_cast<std::size_t>(size));
            if (file::tree_read(bytes.data(), bytes.size(), handle) < bytes.size()) bytes.clear();
        }
    }
    file::tree_close(handle);
    return bytes;
}

}  // namespace

LoadedResource load_resource(std::string_view name) {
    LoadedResource loaded;
    loaded.bytes = fromFile(name);
    if (!loaded.bytes.empty()) {
        loaded.source = ResourceSource::kFile;
        return loaded;
    }
    loaded.bytes = fromArchive(name);
    if (!loaded.bytes.empty()) {
        loaded.source = ResourceSource::kArchive;
        return loaded;
    }
    if (name.substr(0, kHttpPrefix.size()) == kHttpPrefix &&
        frontend::http_fetch(name, loaded.bytes) > 0) {
        loaded.source = ResourceSource::kHttp;
        return loaded;
    }
    // The buffer was handed to http_fetch, so it is cleared to keep the "empty on failure" rule
    // whatever the fetch left in it.
    loaded.bytes.clear();
    return loaded;
}

}  // namespace kelvra::ventrix::frontend::app
