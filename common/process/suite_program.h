// The suite's own programs started by their Windows names (SUNVEL.EXE,
// LUDEX.EXE, VENTRIX.EXE, any case, with or without a folder): they run as
// the native program of the same name from the suite's bin folder, never
// through Wine, with DOS paths among their arguments mapped to host paths.
// Used by the program resolver.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dosdrive/drive_map.h"

namespace kelvra::process {

// The native program's name ("sunvel") when the last name of a Windows
// program path is one of the suite's ("d:\Sunvel.exe", "LUDEX"), else nothing.
std::optional<std::string> suiteProgramName(std::string_view windowsPath);

// The folder of the running executable, where the suite's programs lie
// side by side; empty when the system does not say.
std::filesystem::path runningProgramFolder();

// An argument as the native program needs it: a path with a drive letter
// ("D:\MOVIES\X.AVI") becomes the host path through the drives, a relative
// path with backslashes ("MOVIES\X.AVI") the host path under
// currentDirectory; switches and plain words stay as they are.
std::string mapSuiteArgument(const std::string& argument, const dosdrive::DriveMap* drives,
                             const std::filesystem::path& currentDirectory);

}  // namespace kelvra::process
