// Fuzzes the archive reader with whole archive files: adding the archive,
// opening every member and reading it with seeks in and outside its bounds.
// A good archive is added after every accepted one, and each of its names
// must still open: a damaged archive may never hide a good one.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/base/byte_writer.h"
#include "ventrix/file/tree_format.h"
#include "ventrix/file/tree_hash.h"
#include "ventrix/file/trees.h"

namespace {

void readMember(int handle) {
    using namespace kelvra::ventrix::file;
    std::uint8_t buffer[512];
    tree_seek(handle, 0, kSeekEnd);
    (void)tree_tell(handle);
    tree_seek(handle, 0, kSeekSet);
    while (tree_read(buffer, sizeof buffer, handle) != 0) {
    }
    tree_seek(handle, -7, kSeekSet);
    (void)tree_read(buffer, sizeof buffer, handle);
    tree_seek(handle, 3, kSeekEnd);
    (void)tree_read(buffer, sizeof buffer, handle);
    tree_close(handle);
}

constexpr const char* kNames[] = {"ventrix.cfg", "a", "logo.bmp"};

// Three raw members, one byte each, named kNames; the hash tree in level order.
std::vector<std::uint8_t> goodArchive() {
    using namespace kelvra::ventrix::file;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sorted;
    for (std::uint32_t i = 0; i < 3; ++i) sorted.emplace_back(tree_hash(kNames[i]), i);
    std::sort(sorted.begin(), sorted.end());
    const std::pair<std::uint32_t, std::uint32_t> tree[] = {sorted[1], sorted[0], sorted[2]};
    kelvra::ByteWriter out;
    for (std::uint32_t field : {0u, 2u, 3u, 32u, 3u, 32u + 36u, 0u, 0u}) out.writeUint32LE(field);
    for (std::uint32_t i = 0; i < 3; ++i)
        for (std::uint32_t field : {32u + 36u + 24u + i, 1u, 1u}) out.writeUint32LE(field);
    for (const auto& [hash, index] : tree) {
        out.writeUint32LE(hash);
        out.writeUint32LE(index);
    }
    out.writeText("xyz");
    return out.bytes();
}

std::string writeTemporary(const char* tag, const std::uint8_t* data, std::size_t size) {
    const std::string path = "/tmp/tree_fuzz_" + std::to_string(::getpid()) + tag + ".tre";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return {};
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvra::ventrix::file;
    (void)parseTreeFile(std::span<const std::uint8_t>(data, size));

    static const std::vector<std::uint8_t> good = goodArchive();
    static const std::string goodPath = writeTemporary("_good", good.data(), good.size());
    const std::string path = writeTemporary("", data, size);
    if (path.empty() || goodPath.empty()) return 0;

    if (tree_add(path).ok()) {
        const std::size_t members = std::min<std::size_t>(tree_member_count(0), 64);
        for (std::uint32_t i = 0; i < members; ++i) {
            const int handle = tree_open_index(0, i);
            if (handle >= 0) readMember(handle);
        }
        if (!tree_add(goodPath).ok()) __builtin_trap();
        for (const char* name : kNames) {
            const int handle = tree_open(name);
            if (handle < 0) __builtin_trap();  // hidden by the fuzzed archive
            readMember(handle);
        }
    }
    tree_close_all();
    return 0;
}
