// Turning a Windows command line into what to start on the host: the code behind
// program_resolve.h.
#include "common/process/program_resolve.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "common/dosdrive/case_resolve.h"
#include "common/dosdrive/dos_path.h"
#include "common/process/command_line.h"
#include "common/process/suite_program.h"

namespace kelvra::process {

namespace fs = std::filesystem;

namespace {

// Compared without regard to case against a path's last extension only, so "setup.EXE" matches and
// "notes.exe.txt" does not.
constexpr std::string_view kWindowsExtensions[] = {".exe", ".com", ".bat", ".pif"};
// Both the file name findWine looks for in each PATH folder and the argv[0] given to Wine; the
// executable itself is the full path found.
constexpr std::string_view kWineName = "wine";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The error_code overload turns a missing or unreadable path into false instead of an exception.
bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Empty entries are dropped rather than meaning the current folder: "/usr/bin::/bin:" gives
// /usr/bin and /bin. When no colon is left, substr(0, npos) has already taken the last entry.
std::vector<fs::path> pathEntries(std::string_view searchPath) {
    std::vector<fs::path> dirs;
    while (!searchPath.empty()) {
        std::size_t colon = searchPath.find(':');
        std::string_view entry = searchPath.substr(0, colon);
        if (!entry.empty()) dirs.emplace_back(entry);
        if (colon == std::string_view::npos) break;
        searchPath.remove_prefix(colon + 1);
    }
    return dirs;
}

// CreateProcess adds ".exe" to a name without an extension; host programs
// usually have none, so the name as written comes first.
std::vector<std::string> spellings(std::string_view name) {
    // The name as written always comes first; ".exe" is added only when the last name has no dot.
    // In "tools.d\run" the dot at 5 lies before the separator at 7, so "tools.d\run.exe" is tried
    // too; "setup.bat" is tried alone.
    std::vector<std::string> names{std::string(name)};
    std::size_t lastSeparator = name.find_last_of("\\/");
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || (lastSeparator != std::string_view::npos && dot < lastSeparator))
        names.push_back(std::string(name) + ".exe");
    return names;
}

// A folder entry matching the name is passed over, so a directory named like the program is never
// chosen.
std::optional<fs::path> findIn(const fs::path& dir, const std::string& name) {
    auto found = dosdrive::findNameIgnoringCase(dir, name);
    if (!found) return std::nullopt;
    fs::path path = dir / *found;
    if (!isRegularFile(path)) return std::nullopt;
    return path;
}

// A drive-letter name needs the drive map and gives nothing without one or when the drive is
// unmapped. A rooted name starts at host "/", anything else at currentDirectory.
std::optional<fs::path> hostPathOf(const std::string& name, const ResolveContext& context) {
    dosdrive::DosPath parsed = dosdrive::parseDosPath(name);
    if (parsed.drive) {
        if (!context.drives) return std::nullopt;
        auto host = context.drives->toHost(name);
        if (!host) return std::nullopt;
        return *host;
    }
    fs::path base = parsed.rooted ? fs::path("/") : context.currentDirectory;
    return dosdrive::resolveNames(base, parsed.names, dosdrive::ParentNames::kKeep);
}

// Order is the search order: the current folder, then the Windows folder and its SYSTEM folder
// (only those the drive map can place), then PATH. Duplicates are not removed.
std::vector<fs::path> searchFolders(const ResolveContext& context) {
    std::vector<fs::path> dirs{context.currentDirectory};
    if (context.drives) {
        std::string windows(dosdrive::kWindowsDirectory);
        for (const std::string& dir : {windows, windows + "\\SYSTEM"})
            if (auto host = context.drives->toHost(dir)) dirs.push_back(*host);
    }
    for (auto& dir : pathEntries(context.searchPath)) dirs.push_back(std::move(dir));
    return dirs;
}

std::optional<fs::path> findProgram(std::string_view name, const ResolveContext& context) {
    if (name.empty()) return std::nullopt;
    // Any backslash, slash or colon makes the name a path: only that place is tried, with each
    // spelling, and no folder is searched.
    bool bare = name.find_first_of("\\/:") == std::string_view::npos;
    if (!bare) {
        for (const std::string& spelling : spellings(name))
            if (auto host = hostPathOf(spelling, context); host && isRegularFile(*host)) return host;
        return std::nullopt;
    }
    // Folders are the outer loop, so an earlier folder wins over the plain spelling: with PING.EXE
    // in the current folder, "ping" finds it before /usr/bin/ping.
    for (const fs::path& dir : searchFolders(context))
        for (const std::string& spelling : spellings(name))
            if (auto found = findIn(dir, spelling)) return found;
    return std::nullopt;
}

// rest views the caller's line and is valid only while that line lives; it keeps its leading
// blank, which splitArguments skips.
struct ProgramAndRest {
    fs::path program;
    std::string_view rest;
};

// The program part of the line as CreateProcess reads it: a quoted name, or
// the shortest run of words up to a space that names an existing file.
Result<ProgramAndRest> locateProgram(std::string_view line, const ResolveContext& context) {
    // The caller guarantees a non-empty line. Without a closing quote the rest of the line is the
    // name and nothing is left for arguments; no backslash rules apply to the name.
    if (line.front() == '"') {
        std::size_t close = line.find('"', 1);
        std::string_view name = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        auto found = findProgram(name, context);
        if (!found) return makeError("cannot find the program '" + std::string(name) + "'");
        return ProgramAndRest{*found, close == std::string_view::npos ? std::string_view() : line.substr(close + 1)};
    }
    // Candidates end at each blank that follows a non-blank, and at the line's end. "C:\Program
    // Files\app.exe -q" tries "C:\Program", then "C:\Program Files\app.exe", then the whole line;
    // a trailing blank adds no extra candidate.
    for (std::size_t end = 0; end <= line.size(); ++end) {
        if (end < line.size() && !isBlank(line[end])) continue;
        if (end > 0 && isBlank(line[end - 1])) continue;
        if (auto found = findProgram(line.substr(0, end), context)) return ProgramAndRest{*found, line.substr(end)};
    }
    // The error names only the first word; min turns npos into the line's length.
    std::size_t firstBlank = std::min(line.find_first_of(" \t"), line.size());
    return makeError("cannot find the program '" + std::string(line.substr(0, firstBlank)) + "'");
}

// The suite program a line starts with, as CreateProcess would read its
// name: quoted, or the shortest run of words that is either an existing
// file (then it is not ours) or one of the suite's Windows names.
std::optional<std::pair<std::string, std::string_view>> suiteProgramOf(std::string_view line,
                                                                       const ResolveContext& context) {
    // A quoted name is checked against the suite's names only, whether or not such a file exists.
    if (line.front() == '"') {
        std::size_t close = line.find('"', 1);
        std::string_view name = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        auto suite = suiteProgramName(name);
        if (!suite) return std::nullopt;
        return std::pair{*suite, close == std::string_view::npos ? std::string_view() : line.substr(close + 1)};
    }
    // At each candidate the suite name is tested before the file search, and an existing file ends
    // the walk: in "run ventrix", an existing "run" makes ventrix an argument rather than the
    // program.
    for (std::size_t end = 0; end <= line.size(); ++end) {
        if (end < line.size() && !isBlank(line[end])) continue;
        if (end > 0 && isBlank(line[end - 1])) continue;
        std::string_view name = line.substr(0, end);
        if (auto suite = suiteProgramName(name)) return std::pair{*suite, line.substr(end)};
        if (findProgram(name, context)) return std::nullopt;
    }
    return std::nullopt;
}

// An empty suiteBinDirectory is refused first; otherwise native would be a bare relative name
// resolved from the current folder. The file must also be a regular file this process may execute.
Result<LaunchPlan> planSuiteLaunch(const std::string& program, std::string_view rest, const ResolveContext& context) {
    fs::path native = context.suiteBinDirectory / program;
    if (context.suiteBinDirectory.empty() || !isRegularFile(native) || ::access(native.c_str(), X_OK) != 0)
        return makeError("cannot run the suite's own program '" + program + "': it is not in '" +
                         context.suiteBinDirectory.string() + "'");
    LaunchPlan plan;
    plan.program = native;
    plan.executable = native;
    plan.suiteProgram = true;
    plan.argv = {native.string()};
    // Arguments follow the Windows splitting rules, and each DOS path among them is mapped to a
    // host path for the native program.
    for (const std::string& arg : splitArguments(rest))
        plan.argv.push_back(mapSuiteArgument(arg, context.drives, context.currentDirectory));
    return plan;
}

// Only PATH is searched, in order, for the first regular executable file; the current and Windows
// folders are not.
std::optional<fs::path> findWine(const ResolveContext& context) {
    for (const fs::path& dir : pathEntries(context.searchPath)) {
        fs::path candidate = dir / kWineName;
        if (isRegularFile(candidate) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

}  // namespace

// A failing current_path leaves currentDirectory empty; no PATH leaves searchPath empty, so only
// the current and Windows folders are searched. cdDrive stays 0 and suiteBinDirectory may be
// empty.
ResolveContext defaultResolveContext(const dosdrive::DriveMap* drives) {
    ResolveContext context;
    std::error_code ec;
    context.currentDirectory = fs::current_path(ec);
    context.drives = drives;
    if (const char* path = std::getenv("PATH")) context.searchPath = path;
    context.suiteBinDirectory = runningProgramFolder();
    return context;
}

bool isWindowsProgram(const fs::path& program) {
    std::string extension = program.extension().string();
    return std::any_of(std::begin(kWindowsExtensions), std::end(kWindowsExtensions),
                       [&](std::string_view known) { return dosdrive::equalsIgnoringCase(extension, known); });
}

Result<LaunchPlan> planLaunch(std::string_view commandLine, const ResolveContext& context) {
    // CreateProcess skips blanks before the program name.
    while (!commandLine.empty() && isBlank(commandLine.front())) commandLine.remove_prefix(1);
    if (commandLine.empty()) return makeError("the command line is empty");
    // Tried before the file search, so a suite name runs natively even when a Windows file of that
    // name exists. A failure to find the native program is returned as is, with no fallback to
    // Wine.
    if (auto suite = suiteProgramOf(commandLine, context)) return planSuiteLaunch(suite->first, suite->second, context);
    auto located = locateProgram(commandLine, context);
    if (!located) return located.error();
    LaunchPlan plan;
    plan.program = located->program;
    std::vector<std::string> args = splitArguments(located->rest);
    if (isWindowsProgram(plan.program)) {
        auto wine = findWine(context);
        if (!wine)
            return makeError(std::string(kWineMissing) + ": cannot run '" + plan.program.string() +
                             "', a Windows program");
        plan.throughWine = true;
        plan.executable = *wine;
        // Wine is handed the DOS name, so the program sees the path it would on Windows.
        std::optional<std::string> dosName = context.drives ? context.drives->toDos(plan.program) : std::nullopt;
        // argv is "wine", the program, then the arguments; executable holds Wine's full path.
        plan.argv = {std::string(kWineName), dosName.value_or(plan.program.string())};
    } else {
        // A host program must be executable by this process, checked here rather than left to the
        // spawn.
        if (::access(plan.program.c_str(), X_OK) != 0)
            return makeError("cannot run '" + plan.program.string() + "': it is not an executable program");
        plan.executable = plan.program;
        plan.argv = {plan.program.string()};
    }
    plan.argv.insert(plan.argv.end(), args.begin(), args.end());
    return plan;
}

}  // namespace kelvra::process
