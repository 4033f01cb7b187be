// The desktop shortcut Ludex starts: where it lies and whether it can be read.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvra::ludex {

inline constexpr std::string_view kDesktopFolder = "\\DESKTOP\\";
inline constexpr std::string_view kShortcutName = "vornak.pif";
// The one argument the shortcut is started with.
inline constexpr std::string_view kShortcutArgument = " ";

// The longest Windows directory the start-up buffer holds, in characters.
inline constexpr std::size_t kMaxPath = 260;

// The Windows directory as the system hands it to a buffer of kMaxPath
// characters: cut to fit, room kept for the terminating zero.
std::string windowsDirectoryInBuffer(std::string_view windowsDirectory);

// True when path opens for reading as a file (a folder of that name does
// not count); the file is closed again at once.
bool canOpenForReading(const std::filesystem::path& path);

}  // namespace kelvra::ludex
