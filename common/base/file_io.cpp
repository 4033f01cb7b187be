// Whole-file reading and safe whole-file writing: the code behind file_io.h.
#include "common/base/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvra {

namespace {
// Builds "what 'path': reason" from the current errno, so it has to be called right after the
// failing call, before any other call can change errno.
std::string describe(const std::filesystem::path& path, const char* what) {
    return std::string(what) + " '" + path.string() + "': " + std::strerror(errno);
}
}  // namespace

Result<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path) {
    // fread returns 0 both at end of file and on a read error, so the loop stops either way and
    // ferror afterwards tells the two apart.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return makeError(describe(path, "cannot open"));
    std::vector<std::uint8_t> data;
    std::uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + got);
    // ferror is checked before fclose, because the stream can't be queried once it is closed.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return makeError(describe(path, "cannot read"));
    return data;
}

Status writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
    // A bare file name has an empty parent, so "." puts the temporary file in the current folder,
    // beside the target, which keeps the final rename on the same file system.
    std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
    std::string name(".");
    name += path.filename().string();
    name += ".XXXXXX";
    std::string pattern = (dir / name).string();
    // mkstemp replaces the six X's of pattern in place, so pattern then names the created file for
    // the later unlink and rename; "/a/b.txt" gives something like "/a/.b.txt.Ab12Cd".
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return makeError(describe(path, "cannot create a temporary file for"));
    std::size_t done = 0;
    while (done < data.size()) {
        // write may take fewer bytes than asked, so the loop resumes at done; an interrupted call
        // is simply retried.
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The error is built before close and unlink so their errno can't replace the one from
            // write.
            Error e = makeError(describe(path, "cannot write"));
            ::close(fd);
            ::unlink(pattern.c_str());
            return e;
        }
        done += static_cast<std::size_t>(n);
    }
    // fsync puts the contents on disk before the rename makes the target name point at them.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        Error e = makeError(describe(path, "cannot finish writing"));
        ::unlink(pattern.c_str());
        return e;
    }
    ::chmod(pattern.c_str(), 0644);
    // rename swaps the complete file in as the target in one step.
    if (std::rename(pattern.c_str(), path.c_str()) != 0) {
        Error e = makeError(describe(path, "cannot replace"));
        ::unlink(pattern.c_str());
        return e;
    }
    return success();
}

}  // namespace kelvra
