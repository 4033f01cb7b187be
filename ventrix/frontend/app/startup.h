// Ventrix's start-up and shut-down: archives and debug mode from the
// command line, the built-in library, the move to the disc folder, loading
// and compiling the script, running it or showing why it cannot run, and
// `--check`. Used by main() and by tests that drive whole runs in-process.
#pragma once

#include <filesystem>
#include <string>

#include "ventrix/frontend/app/options.h"
#include "ventrix/frontend/platform/platform.h"

namespace kelvra::ventrix::frontend::app {

inline constexpr const char* kUsageCaption = "About Ventrix...";
inline constexpr const char* kUsageText =
    "Usage: VENTRIX.EXE [<script_name>] [+d|-d] [+a<archive_name> ...]\n"
    "where: <script_name> is the name of a script file to execute\n"
    "       <archive_name> is the name of an archive tree file made with ARCBUILD.EXE\n"
    "       '+d' turns on debug mode, '-d' turns off debug mode\n"
    "\n"
    "    Multiple archives may be added by repeating the +a<archive_name> syntax.\n"
    "The archives are searched in the order in which they are added.\n"
    "    If <script_name> is not specified, it will attempt to load VENTRIX.CFG\n"
    "    If there is a file VENTRIX.TRE in the same directory as VENTRIX.EXE, it will be added as an archive\n";
inline constexpr const char* kDefaultScript = "ventrix.cfg";
inline constexpr const char* kDefaultArchive = "ventrix.tre";
inline constexpr const char* kLoadFailedText = "Failed to load script file";
inline constexpr const char* kLoadFailedCaption = "Ouch!";

// The folder Ventrix counts as its own: --disc, else the executable's folder.
std::filesystem::path discFolder(const ProgramOptions& options);

// Runs the whole start-up sequence on platform; the process exit code.
int runVentrix(const ProgramOptions& options, platform::Platform& platform);

}  // namespace kelvra::ventrix::frontend::app
