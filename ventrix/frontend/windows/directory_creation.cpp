// Directory levels of script paths and their creation.
#include "ventrix/frontend/windows/directory_creation.h"

#include <system_error>

namespace kelvra::ventrix::frontend::windows {
namespace {

// Forward slashes become backslashes, so everything after this splits on a single separator.
std::string withBackslashes(std::string_view path) {
    std::string text(path);
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

std::vector<std::string> splitNames(std::string_view text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\\', start), text.size());
        if (end > start) names.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// Length of a "\\server\share" prefix, 0 when the path has none.
std::size_t uncRootLength(std::string_view text) {
    // Example: \\srv\share\dir gives 11, the length of \\srv\share; without a separator after the
    // share, the whole text is the root.
    if (text.substr(0, 2) != "\\\\") return 0;
    const std::size_t server = text.find('\\', 2);
    if (server == std::string_view::npos) return text.size();
    const std::size_t share = text.find('\\', server + 1);
    return share == std::string_view::npos ? text.size() : share;
}

}  // namespace

PathLevels splitPathLevels(std::string_view path) {
    const std::string text = withBackslashes(path);
    std::string_view rest(text);
    PathLevels levels;
    if (const std::size_t unc = uncRootLength(rest); unc > 0) {
        levels.root = std::string(rest.substr(0, unc));
        // A UNC root always counts as starting at its root, even without a backslash after it.
        levels.fromRoot = true;
        rest.remove_prefix(unc);
    } else if (rest.size() >= 2 && rest[1] == ':') {
        levels.root = std::string(rest.substr(0, 2));
        rest.remove_prefix(2);
    }
    if (!rest.empty() && rest.front() == '\\') {
        levels.fromRoot = true;
        rest.remove_prefix(1);
    }
    // Everything after the last separator is the file name, so a path ending in a separator has an
    // empty file name and all its names are directories, which createDirectory relies on.
    const std::size_t lastSeparator = rest.rfind('\\');
    const std::string_view directories =
        lastSeparator == std::string_view::npos ? std::string_view() : rest.substr(0, lastSeparator);
    levels.fileName = std::string(lastSeparator == std::string_view::npos ? rest : rest.substr(lastSeparator + 1));
    levels.directories = splitNames(directories);
    return levels;
}

// A drive letter alone ("C:a\b") still starts at the drive's root, as the
// levels have always been made there.
std::vector<std::string> directoryLevels(const PathLevels& levels) {
    std::vector<std::string> paths;
    std::string current = levels.root;
    const bool rooted = levels.fromRoot || !levels.root.empty();
    for (const std::string& name : levels.directories) {
        // Without a root the first level gets no leading separator: a\b gives a, then a\b.
        if (rooted || !current.empty()) current += '\\';
        current += name;
        paths.push_back(current);
    }
    return paths;
}

bool createPathDirectories(std::string_view path, const HostPathResolver& toHost) {
    // Starts true so a path with no directory levels counts as existing; each pass overwrites it,
    // so only the innermost level's check decides the result.
    bool exists = true;
    for (const std::string& level : directoryLevels(splitPathLevels(path))) {
        const std::filesystem::path host = toHost(level);
        std::error_code error;
        // The error from create_directory is ignored: a level that already exists or cannot be
        // made is judged only by is_directory.
        std::filesystem::create_directory(host, error);
        exists = std::filesystem::is_directory(host, error);
    }
    return exists;
}

bool createDirectory(std::string_view path, const HostPathResolver& toHost) {
    std::string withSeparator = withBackslashes(path);
    // A trailing separator makes the last name a directory level rather than the file name, so the
    // directory itself is created.
    if (withSeparator.empty() || withSeparator.back() != '\\') withSeparator += '\\';
    return createPathDirectories(withSeparator, toHost);
}

}  // namespace kelvra::ventrix::frontend::windows
