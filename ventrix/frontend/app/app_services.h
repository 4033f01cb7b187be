// The machine-wide services the built-in library reaches through one place:
// the registry store (opened on first use, so a script that never touches
// the registry never needs a writable KELVRA_HOME) and the DOS drive map
// that turns script paths into host paths. Used by the natives and start-up.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/dosdrive/drive_map.h"
#include "common/registry/store.h"

namespace kelvra::ventrix::frontend::app {

// The user's registry store, or nullptr when it cannot be opened (the reason
// goes to standard error once).
kelvra::registry::Store* registryStore();

// The drive map of KELVRA_HOME, or nullptr when there is no usable home.
const kelvra::dosdrive::DriveMap* driveMap();

// A script's path on the host: "X:\..." through the drives, "\" or "/" as
// separators, names matched without regard to case where they do not exist
// as spelled. Falls back to the text itself when nothing maps it.
std::filesystem::path hostPath(std::string_view scriptPath);

// A host folder as scripts see it, always ending in a backslash: its DOS
// form when a drive covers it ("C:\GAMES\"), else the host path written with
// backslashes ("\home\me\disc\"), which hostPath maps back.
std::string scriptFolderText(const std::filesystem::path& hostFolder);

// Makes the disc folder the CD drive (the letter from D: that already
// leads there, else the first free one) and remembers it for the programs
// that scripts start; 0 when there is no drive map or no letter.
char mountDisc(const std::filesystem::path& discFolder);
// The letter mountDisc gave, or 0.
char discDrive();

// Forgets the store and drive map (tests that change KELVRA_HOME).
void resetServices();

}  // namespace kelvra::ventrix::frontend::app
