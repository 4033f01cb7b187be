// Starting the game's shortcut in Ludex's place: the shortcut is read, the
// DOSBox command line built, and Ludex's process replaced by DOSBox.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"
#include "common/dosdrive/drive_map.h"

namespace kelvra::ludex {

inline constexpr std::string_view kDosboxProgram = "dosbox";
// startShortcut's error when DOSBox is not on the search path.
inline constexpr std::string_view kDosboxMissing = "DOSBox is not installed";

// The first executable file named dosbox in the folders of searchPath (a
// PATH value). Relative folders are passed over: what runs must not depend
// on the folder Ludex happens to be started from.
std::optional<std::filesystem::path> findDosbox(std::string_view searchPath);

// The PATH of the environment, or the system's default when it has none.
std::string currentSearchPath();

// Replaces the process with DOSBox running the shortcut's program. Returns
// only when that cannot be done, saying why.
Status startShortcut(const std::filesystem::path& shortcut, std::string_view extraArgument,
                     const dosdrive::DriveMap& drives);

// Replaces the process with argv[0] run with argv; returns only on failure.
Status execProgram(const std::vector<std::string>& argv);

}  // namespace kelvra::ludex
