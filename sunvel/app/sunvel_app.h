// Sunvel's start-up and shutdown around the main loop: settings, the main
// dialog and video window, demo or interactive mode, and the settings
// written back at exit in interactive mode.
#pragma once

#include "sunvel/player/command_line.h"

namespace kelvra::sunvel::app {

// Needs a QApplication. Returns the process result.
int runSunvel(const player::CommandLine& commandLine);

}  // namespace kelvra::sunvel::app
