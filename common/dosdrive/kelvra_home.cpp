// Where the suite keeps its per-user state (drives, registry): the code behind kelvra_home.h.
#include "common/dosdrive/kelvra_home.h"

#include <cstdlib>
#include <string_view>

namespace kelvra::dosdrive {

namespace {
std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}
}  // namespace

Result<std::filesystem::path> kelvraHome() {
    if (auto home = environment("KELVRA_HOME"); !home.empty()) return std::filesystem::path(home);
    // The base directory rules ignore a relative XDG_DATA_HOME.
    if (auto data = environment("XDG_DATA_HOME"); !data.empty() && data.front() == '/')
        return std::filesystem::path(data) / "kelvra";
    if (auto user = environment("HOME"); !user.empty())
        return std::filesystem::path(user) / ".local" / "share" / "kelvra";
    return makeError("cannot place the suite's folder: neither KELVRA_HOME nor HOME is set");
}

}  // namespace kelvra::dosdrive
