// The routines that connect scripts to the machine (exec, remove, play,
// exit, message, remove_keys, set_dir, get_dir, color_depth, language,
// get_win_dir, add_archives) and the `system` object's `version`. Used by the
// built-in library's registration; the helpers below are for tests.
#pragma once

#include <string>
#include <string_view>

#include "ventrix/script/registry.h"

namespace kelvra::ventrix::frontend::app {

// The Windows version presented to scripts: Windows 95's numbers, the
// platform the suite was made for.
inline constexpr std::string_view kPresentedVersion = "Win95 Version 4.0 Build 950";

// Registry paths under HKEY_LOCAL_MACHINE that `play` and `remove` read.
inline constexpr std::string_view kAppPathsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
inline constexpr std::string_view kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Windows primary language number for a POSIX locale name ("de_CH.UTF-8" -> 7).
int primaryLanguageOfLocale(std::string_view locale);

// The locale the user runs under: LC_ALL, else LC_MESSAGES, else LANG.
std::string userLocale();

// Routines in catalogue order, minus the window routines.
void registerSystemRoutinesBeforeWindows(script::Registry& registry);  // exec .. get_dir
void registerSystemRoutinesAfterWindows(script::Registry& registry);   // color_depth .. add_archives
void registerSystemObject(script::Registry& registry);                 // "system" and its property
void registerSystemMethods(script::Registry& registry);                // version

}  // namespace kelvra::ventrix::frontend::app
