// Starting the game's shortcut in Ludex's place: the code behind dosbox_launch.h.
#include "ludex/dosbox_launch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "ludex/dosbox_command.h"
#include "ludex/pif_file.h"

namespace kelvra::ludex {

namespace fs = std::filesystem;

namespace {
// What the C library searches when PATH is not set.
constexpr std::string_view kDefaultSearchPath = "/bin:/usr/bin";

bool isExecutableFile(const fs::path& path) {
    std::error_code ec;
    // The regular-file test rejects folders, whose execute bit would otherwise pass access().
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}
}  // namespace

std::optional<fs::path> findDosbox(std::string_view searchPath) {
    std::size_t start = 0;
    // Using <= visits the empty entry after a trailing ':'. Empty and relative entries are
    // skipped: in "/usr/bin::bin:/opt" only /usr/bin and /opt are searched.
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string_view::npos) end = searchPath.size();
        std::string_view folder = searchPath.substr(start, end - start);
        if (!folder.empty() && folder.front() == '/') {
            fs::path candidate = fs::path(folder) / kDosboxProgram;
            if (isExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::string currentSearchPath() {
    const char* path = std::getenv("PATH");
    // A PATH that is set but empty is used as it is, so findDosbox then finds nothing.
    return path ? std::string(path) : std::string(kDefaultSearchPath);
}

Status startShortcut(const fs::path& shortcut, std::string_view extraArgument, const dosdrive::DriveMap& drives) {
    // A shortcut that does not read stays quiet whether DOSBox is there or not.
    auto pif = readPif(shortcut);
    if (!pif) return pif.error();
    auto dosbox = findDosbox(currentSearchPath());
    // The caller recognises this case by comparing the message text, so the text must stay exactly
    // kDosboxMissing.
    if (!dosbox) return makeError(std::string(kDosboxMissing));
    auto argv = buildDosboxArgv(*dosbox, *pif, extraArgument, drives);
    if (!argv) return argv.error();
    return execProgram(*argv);
}

Status execProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) return makeError("nothing to run");
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    // The pointers point into argv's strings, which outlive the call. execv needs the null entry
    // after them.
    for (const auto& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    ::execv(pointers[0], pointers.data());
    // errno is read straight after execv fails, before anything else can change it.
    return makeError("cannot run '" + argv[0] + "': " + std::strerror(errno));
}

}  // namespace kelvra::ludex
