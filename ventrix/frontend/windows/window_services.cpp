// The installed platform and backend of the window natives.
#include "ventrix/frontend/windows/window_services.h"

#include <memory>

#include "ventrix/frontend/windows/headless_windows.h"

namespace ventrix::windows {
namespace {

app::Platform* g_platform = nullptr;
WindowBackend* g_backend = nullptr;

// Made for the platform in use, again when the platform changes.
std::unique_ptr<HeadlessWindows>& headlessBackend() {
    static std::unique_ptr<HeadlessWindows> backend;
    return backend;
}

}  // namespace

void setWindowPlatform(app::Platform* platform) { g_platform = platform; }
void setWindowBackend(WindowBackend* backend) { g_backend = backend; }

app::Platform& windowPlatform() {
    return g_platform != nullptr ? *g_platform : app::currentPlatform();
}

WindowBackend& windowBackend() {
    if (g_backend != nullptr) return *g_backend;
    std::unique_ptr<HeadlessWindows>& headless = headlessBackend();
    if (!headless || &headless->platform() != &windowPlatform())
        headless = std::make_unique<HeadlessWindows>(windowPlatform());
    return *headless;
}

frontend::ResourceLoader resourceLoader(app::Platform& platform) {
    return [&platform](std::string_view name) { return platform.loadResource(name); };
}

}  // namespace ventrix::windows
