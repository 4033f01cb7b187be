// The desktop shortcut Ludex starts: the code behind shortcut.h.
#include "ludex/shortcut.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvra::ludex {

std::string windowsDirectoryInBuffer(std::string_view windowsDirectory) {
    // At most kMaxPath - 1 = 259 characters are kept, and anything longer loses its tail.
    return std::string(windowsDirectory.substr(0, kMaxPath - 1));
}

bool canOpenForReading(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO or a device.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    // fstat checks the very file that was opened, and a folder, which can open read-only, fails
    // S_ISREG.
    bool isFile = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return isFile;
}

}  // namespace kelvra::ludex
