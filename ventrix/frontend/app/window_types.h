// The seam to the window types (dialog, button, text, movie_player,
// slideshow and their routines): one registration call the built-in
// library makes. It forwards to the window logic when that is linked in.
#pragma once

#include "ventrix/frontend/platform/builtin_types.h"
#include "ventrix/frontend/platform/platform.h"
#include "ventrix/script/registry.h"

namespace kelvra::ventrix::frontend::app {

void registerWindowCatalogue(script::Registry& registry, platform::Platform& platform, platform::RecordMakers& makers);

}  // namespace kelvra::ventrix::frontend::app
