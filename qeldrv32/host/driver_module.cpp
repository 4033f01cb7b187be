// Host-side loading of the decompressor module: the code behind driver_module.h.
#include "qeldrv32/host/driver_module.h"

#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <system_error>

namespace kelvra::qeldrv32::host {

namespace {

// Requires the magic and every entry to be non-null; the hook and last-error word are not checked
// here.
bool headerComplete(const QelDriverHeader& h) {
    return h.magic == kHeaderMagic && h.DrvCreate && h.DrvGetMode && h.DrvGetStateSize &&
           h.DrvGetCTTable && h.DrvSetTable && h.DrvDecompress && h.DrvDrawFrame &&
           h.DrvGetLastError;
}

// Resolves /proc/self/exe to the running binary's directory; if that fails, the current directory
// "." is used.
std::filesystem::path executableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(".") : exe.parent_path();
}

}  // namespace

kelvra::Result<std::shared_ptr<DriverModule>> DriverModule::load(const std::filesystem::path& path) {
    // RTLD_NOW resolves every symbol now, so a module with unresolved symbols fails here rather
    // than at its first call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        std::string message = "cannot load the decompressor module '";
        message += path.string();
        message += "': ";
        message += why ? why : "unknown error";
        return kelvra::makeError(std::move(message));
    }
    // The header lies in the module's own memory and stays valid only while the handle is open.
    auto* header = static_cast<const QelDriverHeader*>(::dlsym(handle, kHeaderSymbol));
    if (!header) {
        ::dlclose(handle);
        return kelvra::makeError("'" + path.string() + "' has no decompressor header");
    }
    if (!headerComplete(*header)) {
        ::dlclose(handle);
        return kelvra::makeError("'" + path.string() + "' has a header that is not a version-4 driver header");
    }
    // The constructor is private, so the object is made with new; each shared owner keeps the
    // module loaded.
    return std::shared_ptr<DriverModule>(new DriverModule(handle, header, path));
}

kelvra::Result<std::shared_ptr<DriverModule>> DriverModule::loadDefault() {
    // An empty variable counts as unset; a set one is used alone, with no fallback search if it
    // fails.
    if (const char* env = std::getenv("QELDRV32_PATH"); env && *env) return load(env);
    const auto dir = executableDir();
    const std::filesystem::path candidates[] = {dir / "libqeldrv32.so",
                                                dir / ".." / "lib" / "kelvra" / "libqeldrv32.so"};
    // The first existing candidate is loaded and its result returned, even when that load fails.
    for (const auto& candidate : candidates) {
        if (std::filesystem::exists(candidate)) return load(candidate);
    }
    return kelvra::makeError("cannot find libqeldrv32.so beside " + dir.string() +
                             " (set QELDRV32_PATH to its path)");
}

// After this, the header and every entry pointer taken from it are invalid.
DriverModule::~DriverModule() { ::dlclose(m_handle); }

}  // namespace kelvra::qeldrv32::host
