// The DOS drive letters of the suite: $KELVRA_HOME/dosdevices/<letter>: are
// symbolic links to host folders, c: to $KELVRA_HOME/drive_c unless the user
// points it elsewhere. Turns DOS paths into host paths and back. Ventrix and
// Ludex use it wherever a path, the Windows directory or a drive appears.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace kelvra::dosdrive {

// The Windows directory, as programs see it.
inline constexpr std::string_view kWindowsDirectory = "C:\\WINDOWS";

class DriveMap {
public:
    explicit DriveMap(std::filesystem::path home);

    // The map under kelvraHome(), with drive C: set up when it is missing.
    static Result<DriveMap> fromEnvironment();

    const std::filesystem::path& home() const { return m_home; }
    std::filesystem::path devicesDirectory() const;

    // Creates drive_c and the c: link to it when there is no c: entry yet,
    // and the z: link to the host's root when there is no z: entry, so every
    // host path has a DOS name. An existing entry, even a broken link, is
    // the user's and stays.
    Status ensureDefaultDrive() const;

    // The CD drive for a disc folder: the letter from D: on whose link
    // already leads there, else a new link at the first free letter from D:.
    Result<char> ensureCdDrive(const std::filesystem::path& discFolder) const;

    // The host folder a drive letter stands for (links followed), or nothing
    // when the letter has no link or the link leads nowhere.
    std::optional<std::filesystem::path> driveRoot(char letter) const;

    // The letters (upper case, in order) whose links lead to a folder.
    std::vector<char> drives() const;

    // "X:\..." maps through drive X; a path without a drive is a host path,
    // absolute or relative to the current folder. Either way names that do
    // not exist as spelled are matched without regard to case.
    Result<std::filesystem::path> toHost(std::string_view dosPath) const;

    // The DOS path of a host path under one of the drives ("C:\GAMES\X"), the
    // drive with the deepest root winning; nothing when no drive covers it.
    std::optional<std::string> toDos(const std::filesystem::path& hostPath) const;

private:
    Status makeLinkUnlessPresent(char letter, const std::filesystem::path& target) const;

    std::filesystem::path m_home;
};

}  // namespace kelvra::dosdrive
