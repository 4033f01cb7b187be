// The `file` type: one text stream for reading lines or writing text. Used
// by the built-in library's registration.
#pragma once

#include "ventrix/script/registry.h"

namespace kelvra::ventrix::frontend::app {

void registerFileMethods(script::Registry& registry);

}  // namespace kelvra::ventrix::frontend::app
