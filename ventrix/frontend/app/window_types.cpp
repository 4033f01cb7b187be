// Forwards the window types' registration to the window logic library.
#include "ventrix/frontend/app/window_types.h"

#include "ventrix/frontend/windows/register_windows.h"

namespace kelvra::ventrix::frontend::app {

void registerWindowCatalogue(script::Registry& registry, platform::Platform& platform, platform::RecordMakers& makers) {
    windows::registerWindowTypes(registry, platform, makers);
}

}  // namespace kelvra::ventrix::frontend::app
