// The DOS drive letters of the suite: the code behind drive_map.h.
#include "common/dosdrive/drive_map.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/dosdrive/case_resolve.h"
#include "common/dosdrive/dos_path.h"
#include "common/dosdrive/kelvra_home.h"

namespace kelvra::dosdrive {

namespace fs = std::filesystem;

namespace {
// The folder under home that drive C: links to.
constexpr const char* kDefaultDriveFolder = "drive_c";

std::string linkName(char letter) {
    // The letter is lowered, so 'D' gives the link name "d:".
    char lower = (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
    return std::string(1, lower) + ":";
}

bool isDriveLetter(char letter) {
    return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
}

// True when path lies at or below root; both are canonical.
bool isWithin(const fs::path& path, const fs::path& root) {
    // Walks root's names alongside path's; /h/cd/x is within /h/cd, /h/cdx is not, and root itself
    // counts as within.
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // the trailing empty name of "/x/"
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

std::size_t depth(const fs::path& path) {
    return static_cast<std::size_t>(std::distance(path.begin(), path.end()));
}
}  // namespace

DriveMap::DriveMap(fs::path home) : m_home(std::move(home)) {}

Result<DriveMap> DriveMap::fromEnvironment() {
    auto home = kelvraHome();
    if (!home) return home.error();
    DriveMap map(std::move(*home));
    // C: and Z: are created here, so every map from the environment has them.
    if (auto made = map.ensureDefaultDrive(); !made) return made.error();
    return map;
}

fs::path DriveMap::devicesDirectory() const { return m_home / "dosdevices"; }

// A link named for letter to target unless an entry of that name exists;
// another process making the same link meanwhile counts as success.
Status DriveMap::makeLinkUnlessPresent(char letter, const fs::path& target) const {
    std::error_code ec;
    fs::path link = devicesDirectory() / linkName(letter);
    // Any existing entry counts, a broken link included; its target isn't compared with target.
    if (fs::exists(fs::symlink_status(link, ec))) return success();
    fs::create_directories(devicesDirectory(), ec);
    if (ec) return makeError("cannot create '" + devicesDirectory().string() + "': " + ec.message());
    fs::create_directory_symlink(target, link, ec);
    if (ec) {
        std::error_code again;
        // A failed create is an error only when the link still doesn't exist afterwards.
        if (!fs::exists(fs::symlink_status(link, again)))
            return makeError("cannot create drive link '" + link.string() + "': " + ec.message());
    }
    return success();
}

Result<char> DriveMap::ensureCdDrive(const fs::path& discFolder) const {
    std::error_code ec;
    // Canonical so it compares equal to the canonical roots that driveRoot returns; a missing
    // folder is an error.
    fs::path disc = fs::canonical(discFolder, ec);
    if (ec) return makeError("cannot use '" + discFolder.string() + "' as the CD drive: " + ec.message());
    // A letter already pointing at the disc is reused; only D to Y are searched, so A, B, C and Z
    // are never given to a CD.
    for (char letter = 'D'; letter <= 'Y'; ++letter)
        if (auto root = driveRoot(letter); root && *root == disc) return letter;
    for (char letter = 'D'; letter <= 'Y'; ++letter) {
        fs::path link = devicesDirectory() / linkName(letter);
        // Taken letters are skipped, broken links included.
        if (fs::exists(fs::symlink_status(link, ec))) continue;
        if (auto made = makeLinkUnlessPresent(letter, disc); !made) return made.error();
        // The root is checked again because another process may have taken this letter with
        // another target meanwhile; then the search moves on.
        if (auto root = driveRoot(letter); root && *root == disc) return letter;
    }
    return makeError("no free drive letter for the CD drive '" + disc.string() + "'");
}

Status DriveMap::ensureDefaultDrive() const {
    std::error_code ec;
    // The relative target "../drive_c" resolves from the dosdevices folder, giving home/drive_c.
    if (!fs::exists(fs::symlink_status(devicesDirectory() / linkName('c'), ec))) {
        fs::create_directories(m_home / kDefaultDriveFolder, ec);
        if (ec) return makeError("cannot create '" + (m_home / kDefaultDriveFolder).string() + "': " + ec.message());
        // Relative, so the whole folder can move without breaking drive C:.
        if (auto made = makeLinkUnlessPresent('c', fs::path("..") / kDefaultDriveFolder); !made) return made.error();
    }
    // Z: maps to the host root; an existing z: entry is left alone.
    return makeLinkUnlessPresent('z', "/");
}

std::optional<fs::path> DriveMap::driveRoot(char letter) const {
    if (!isDriveLetter(letter)) return std::nullopt;
    std::error_code ec;
    // canonical follows the link; a broken link or a target that isn't a folder gives no root.
    fs::path root = fs::canonical(devicesDirectory() / linkName(letter), ec);
    if (ec || !fs::is_directory(root, ec)) return std::nullopt;
    return root;
}

std::vector<char> DriveMap::drives() const {
    std::vector<char> letters;
    // Each letter is checked on disk, so the list reflects the links as they stand at the call.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (driveRoot(letter)) letters.push_back(letter);
    return letters;
}

Result<fs::path> DriveMap::toHost(std::string_view dosPath) const {
    DosPath parsed = parseDosPath(dosPath);
    if (!parsed.drive) {
        // Without a drive the path is a host path, relative to the current folder unless rooted,
        // with ".." left for the host: "data\intro.avi" becomes data/intro.avi.
        fs::path base = parsed.rooted ? fs::path("/") : fs::path();
        return resolveNames(base, parsed.names, ParentNames::kKeep);
    }
    auto root = driveRoot(parsed.drive);
    if (!root) return makeError(std::string("no drive ") + parsed.drive + ": for '" + std::string(dosPath) + "'");
    // Under a drive, ".." can't climb above the drive's root.
    return resolveNames(*root, parsed.names, ParentNames::kStayInBase);
}

std::optional<std::string> DriveMap::toDos(const fs::path& hostPath) const {
    std::error_code ec;
    // weakly_canonical accepts a path whose tail doesn't exist yet; absolute resolves it against
    // the current folder.
    fs::path path = fs::weakly_canonical(fs::absolute(hostPath, ec), ec);
    if (ec) return std::nullopt;
    std::optional<char> bestLetter;
    fs::path bestRoot;
    for (char letter : drives()) {
        fs::path root = *driveRoot(letter);
        // The deepest root wins, so a file under drive_c is named on C: rather than on Z: at "/";
        // on equal depth the earlier letter stays.
        if (isWithin(path, root) && (!bestLetter || depth(root) > depth(bestRoot))) {
            bestLetter = letter;
            bestRoot = root;
        }
    }
    if (!bestLetter) return std::nullopt;
    DosPath dos;
    dos.drive = *bestLetter;
    dos.rooted = true;
    // Root /h/drive_c and path /h/drive_c/GAMES/X.EXE give "C:\GAMES\X.EXE"; the root itself gives
    // "." and so "C:\".
    for (const auto& name : path.lexically_relative(bestRoot))
        if (!name.empty() && name != ".") dos.names.push_back(name.string());
    return formatDosPath(dos);
}

}  // namespace kelvra::dosdrive
