// Wine as the suite runs it: the code behind wine_prefix.h.
#include "common/wine/wine_prefix.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "common/process/child_process.h"

namespace kelvra::wine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDllOverrides = "winemenubuilder.exe=d;mscoree,mshtml=";

// True only for a regular file that the current process may execute. A failed status check counts
// as false rather than throwing.
bool isExecutable(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

Result<WinePrefix> WinePrefix::locate(const fs::path& home, const std::string& searchPath) {
    std::size_t start = 0;
    // Walks the colon-separated list, and `<=` lets the entry after the last colon be seen. For
    // "/a::/b" it tries "/a", skips the empty entry and then tries "/b". A trailing colon gives
    // one more empty entry, which is skipped.
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string::npos) end = searchPath.size();
        fs::path dir(searchPath.substr(start, end - start));
        if (!dir.empty() && isExecutable(dir / "wine")) {
            // The first directory holding an executable wine decides the result. A missing
            // wineserver there is an error even if a later directory has both.
            if (!isExecutable(dir / "wineserver"))
                return makeError(std::string(process::kWineMissing) + " completely: no wineserver beside '" +
                                 (dir / "wine").string() + "'");
            // Wine wants its prefix as an absolute path.
            std::error_code ec;
            fs::path absolute = fs::absolute(home, ec);
            // If the absolute path cannot be formed, the prefix stays as given.
            return WinePrefix(ec ? home : absolute, dir);
        }
        start = end + 1;
    }
    return makeError(std::string(process::kWineMissing));
}

std::vector<std::string> WinePrefix::environment() const {
    std::vector<std::string> env{"WINEPREFIX=" + m_home.string()};
    const char* debug = std::getenv("WINEDEBUG");
    // WINEPREFIX is always set, but WINEDEBUG=-all is added only when the user's own WINEDEBUG is
    // unset or empty.
    if (debug == nullptr || *debug == '\0') env.push_back("WINEDEBUG=-all");
    const char* overrides = std::getenv("WINEDLLOVERRIDES");
    std::string dlls = kDllOverrides;
    // The user's overrides come after the suite's, joined by ';'. With WINEDLLOVERRIDES="d3d9=n"
    // the result is "winemenubuilder.exe=d;mscoree,mshtml=;d3d9=n".
    if (overrides != nullptr && *overrides != '\0') dlls += std::string(";") + overrides;
    env.push_back("WINEDLLOVERRIDES=" + dlls);
    return env;
}

Status WinePrefix::runTool(const std::string& tool, const std::vector<std::string>& args,
                           const std::function<void()>& whileWaiting) const {
    process::LaunchPlan plan;
    // The tool is taken from the directory where wine was found, with no fresh search, and argv[0]
    // is its full path.
    plan.executable = m_bin / tool;
    plan.program = plan.executable;
    plan.argv = {plan.executable.string()};
    plan.argv.insert(plan.argv.end(), args.begin(), args.end());
    process::StartOptions options;
    options.currentDirectory = m_home;
    options.environment = environment();
    auto status = process::runPlan(plan, options, whileWaiting, std::chrono::milliseconds(20));
    if (!status) return status.error();
    // A nonzero exit or a death by signal becomes an error naming the tool, such as "'wineboot'
    // failed (exit code 1)".
    if (!status->exited || status->code != 0)
        return makeError("'" + tool + "' failed (" +
                         (status->exited ? "exit code " + std::to_string(status->code)
                                         : "signal " + std::to_string(status->signal)) + ")");
    return success();
}

Status WinePrefix::ensureCreated(const std::function<void()>& whileWaiting) const {
    std::error_code ec;
    // Both registry files being present means the prefix is already set up. A failed status check
    // counts as absent, so wineboot runs.
    if (fs::exists(machineFile(), ec) && fs::exists(userFile(), ec)) return success();
    if (auto booted = runTool("wineboot", {"--init"}, whileWaiting); !booted)
        return makeError("cannot set up Wine in '" + m_home.string() + "': " + booted.error().message);
    // The server writes the registry files when it ends, so this waits for it before checking that
    // they exist.
    if (auto waited = waitForServer(whileWaiting); !waited) return waited;
    if (!fs::exists(machineFile(), ec) || !fs::exists(userFile(), ec))
        return makeError("Wine set up '" + m_home.string() + "' without its registry files");
    return success();
}

Status WinePrefix::waitForServer(const std::function<void()>& whileWaiting) const {
    return runTool("wineserver", {"-w"}, whileWaiting);
}

}  // namespace kelvra::wine
