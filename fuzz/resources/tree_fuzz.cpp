// Fuzzes the archive reader with whole archive files: adding the archive,
// opening every member and reading it with seeks in and outside its bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ventrix/file/tree_format.h"
#include "ventrix/file/trees.h"

namespace {

// Reads the whole member in 512-byte pieces, then seeks to 7 bytes before the start and 3 bytes
// past the end and reads again, ignoring the results; it always closes the handle it was given.
void readMember(int handle) {
    using namespace ventrix::file;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ventrix::file;
    (void)parseTreeFile(std::span<const std::uint8_t>(data, size));

    // Built once per process, with the process id in the name so that parallel fuzzing processes
    // write separate files; each input overwrites the same file.
    static const std::string path = "/tmp/tree_fuzz_" + std::to_string(::getpid()) + ".tre";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    if (tree_add(path).ok()) {
        // Capped at 64 members, so an archive that reports a huge member count still gives a short
        // run.
        const std::size_t members = std::min<std::size_t>(tree_member_count(0), 64);
        for (std::uint32_t i = 0; i < members; ++i) {
            const int handle = tree_open_index(0, i);
            if (handle >= 0) readMember(handle);
        }
        // Fixed names are tried whether or not the archive holds them; an open that fails gives a
        // negative handle and is skipped.
        for (const char* name : {"ventrix.cfg", "a", "logo.bmp"}) {
            const int handle = tree_open(name);
            if (handle >= 0) readMember(handle);
        }
    }
    // Reached on every path after the file was written, closing whatever this run opened.
    tree_close_all();
    return 0;
}
