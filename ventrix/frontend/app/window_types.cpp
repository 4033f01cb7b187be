// Forwards the window types' registration to the window logic library.
#include "ventrix/frontend/app/window_types.h"

#include "ventrix/frontend/windows/register_windows.h"

namespace ventrix::app {

void registerWindowCatalogue(script::Registry& registry, Platform& platform, RecordMakers& makers) {
    windows::registerWindowTypes(registry, platform, makers);
}

}  // namespace ventrix::app
