// `ventrix` with windows: the Qt application, the dialog font and the start-up
// sequence on the Qt platform.
#pragma once

#include "ventrix/frontend/app/options.h"

namespace kelvra::ventrix::frontend::qt {

// True when Qt has somewhere to show windows: an X or Wayland display, or a
// platform chosen with QT_QPA_PLATFORM (offscreen included).
bool displayAvailable();

// Runs the start-up sequence in windows; the process exit code.
int runWindowed(const app::ProgramOptions& options, int argc, char** argv);

}  // namespace kelvra::ventrix::frontend::qt
