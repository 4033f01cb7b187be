// The platform's resource loader as the window logic takes it.
#include "ventrix/frontend/windows/window_services.h"

namespace kelvra::ventrix::frontend::windows {

frontend::ResourceLoader resourceLoader(platform::Platform& platform) {
    return [&platform](std::string_view name) { return platform.loadResource(name); };
}

}  // namespace kelvra::ventrix::frontend::windows
