// The `registry` type: one open key under HKEY_LOCAL_MACHINE of the user's
// registry store, with text and number values. Used by the built-in
// library's registration.
#pragma once

#include "ventrix/script/registry.h"

namespace kelvra::ventrix::frontend::app {

void registerRegistryMethods(script::Registry& registry);

}  // namespace kelvra::ventrix::frontend::app
