// Creating every missing directory level of a script path, shared by the
// `file` type's `create` (the directories of a file about to be written) and
// the "Create Dir..." button of the directory picker (a directory itself).
// Paths are script paths: "\" or "/" separate, "X:" names a drive and a
// leading "\\server\share" a UNC root; a resolver turns them into host paths.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::ventrix::frontend::windows {

// A script path into its root ("C:", "\\server\share" or empty), whether
// the directories start at that root (a leading backslash; always for a
// UNC root), the directory names in order, and the file name.
struct PathLevels {
    std::string root;
    bool fromRoot = false;
    std::vector<std::string> directories;
    std::string fileName;
};
PathLevels splitPathLevels(std::string_view path);

// The script path of each directory level, outermost first: "C:\A", "C:\A\B".
std::vector<std::string> directoryLevels(const PathLevels& levels);

using HostPathResolver = std::function<std::filesystem::path(std::string_view scriptPath)>;

// Creates each directory level of the path's directory part in order;
// levels that cannot be made are skipped. Returns whether the whole
// directory part exists afterwards.
bool createPathDirectories(std::string_view path, const HostPathResolver& toHost);

// The same for a path that names a directory itself ("Create Dir...").
bool createDirectory(std::string_view path, const HostPathResolver& toHost);

}  // namespace kelvra::ventrix::frontend::windows
