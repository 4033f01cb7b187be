// Registers the window types of the built-in library: `dialog`, `button`,
// `text`, `movie_player` and `slideshow` with their properties and methods,
// the `sound` and `select_dir` routines and the "avi_player" global, and
// fills those types' rows of the object factory. The built-in library calls
// this once from its catalogue; tests call it on a registry of their own.
#pragma once

#include "ventrix/frontend/platform/builtin_types.h"
#include "ventrix/frontend/platform/platform.h"
#include "ventrix/script/registry.h"

namespace kelvra::ventrix::frontend::windows {

void registerWindowTypes(script::Registry& registry, platform::Platform& platform, platform::RecordMakers& makers);

}  // namespace kelvra::ventrix::frontend::windows
