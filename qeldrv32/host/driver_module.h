// Host-side loading of the decompressor module: opens libqeldrv32.so by path,
// finds its driver header and checks it before anyone calls an entry.
// Used by the movie library, qeltool and the tests.
#pragma once

#include <filesystem>
#include <memory>

#include "common/base/result.h"
#include "qeldrv32/qeldrv32.h"

namespace kelvra::qeldrv32::host {

class DriverModule {
public:
    // Loads the module at `path`; fails with a message when the file cannot be
    // loaded, has no header, or its header is not a complete version-4 header.
    static kelvra::Result<std::shared_ptr<DriverModule>> load(const std::filesystem::path& path);

    // Loads from $QELDRV32_PATH when set, else beside the running executable,
    // else from ../lib/kelvra relative to it.
    static kelvra::Result<std::shared_ptr<DriverModule>> loadDefault();

    ~DriverModule();
    DriverModule(const DriverModule&) = delete;
    DriverModule& operator=(const DriverModule&) = delete;

    const QelDriverHeader& header() const { return *m_header; }
    const std::filesystem::path& path() const { return m_path; }

private:
    DriverModule(void* handle, const QelDriverHeader* header, std::filesystem::path path)
        : m_handle(handle), m_header(header), m_path(std::move(path)) {}
    void* m_handle;
    const QelDriverHeader* m_header;
    std::filesystem::path m_path;
};

}  // namespace kelvra::qeldrv32::host
