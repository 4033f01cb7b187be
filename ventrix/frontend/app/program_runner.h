// Running the command line of exec, play or remove: Windows programs under
// Wine with one registry and one set of drives, the suite's own programs
// natively, anything else directly, all while the windows stay live. A
// missing Wine or a registry that could not be carried over is said in a
// box (a transcript line headless) naming what to do; a program that cannot
// be found only goes to standard error, and the script goes on either way.
// Used by every Platform backend's runProgram.
#pragma once

#include <string>
#include <string_view>

#include "ventrix/frontend/platform/platform.h"

namespace kelvra::ventrix::frontend::app {

inline constexpr std::string_view kProgramBoxCaption = "Ventrix";

// The box text for a Windows program when Wine is missing.
std::string wineMissingText(std::string_view commandLine);

// True when the program started.
bool runScriptProgram(platform::Platform& platform, std::string_view commandLine);

}  // namespace kelvra::ventrix::frontend::app
