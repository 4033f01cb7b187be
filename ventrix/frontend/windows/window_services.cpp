// The platform's resource loader as the window logic takes it.
#include "ventrix/frontend/windows/window_services.h"

namespace ventrix::windows {

frontend::ResourceLoader resourceLoader(app::Platform& platform) {
    return [&platform](std::string_view name) { return platform.loadResource(name); };
}

}  // namespace ventrix::windows
