// The application title: the code behind app_title.h.
#include "ludex/app_title.h"

#include <system_error>

namespace kelvra::ludex {

// Takes the file name, then drops its last extension, keeping the case: "/opt/app/Setup.exe" gives
// "Setup".
std::string applicationTitle(const std::filesystem::path& executable) {
    return executable.filename().stem().string();
}

std::filesystem::path currentExecutable(const char* argv0) {
    std::error_code ec;
    // On Linux this link names the running file; when it cannot be read, argv0 is used instead, or
    // an empty path if argv0 is null.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self;
    return argv0 ? std::filesystem::path(argv0) : std::filesystem::path();
}

}  // namespace kelvra::ludex
