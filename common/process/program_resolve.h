// Turning a Windows command line into what to start on the host: the
// program found as CreateProcess finds it (the longest-standing rules: a
// quoted name, or an unquoted one that may contain spaces; ".exe" added to a
// name without extension; the current folder, the Windows folders, then
// PATH), through the DOS drives and without regard to case. Windows programs
// (.exe, .com, .bat, .pif) go through Wine, except the suite's own programs,
// which run natively from the suite's bin folder. Used by the process runner.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"
#include "common/dosdrive/drive_map.h"

namespace kelvra::process {

struct ResolveContext {
    std::filesystem::path currentDirectory;       // host folder the program starts in
    const dosdrive::DriveMap* drives = nullptr;   // none: drive letters and the Windows folders are unknown
    std::string searchPath;                       // host PATH, ':'-separated
    std::filesystem::path suiteBinDirectory;      // where sunvel, ludex and ventrix lie
    char cdDrive = 0;                             // the disc's drive letter, 0 when none
};

// The context of this process: its current folder, PATH and own folder.
ResolveContext defaultResolveContext(const dosdrive::DriveMap* drives);

struct LaunchPlan {
    std::filesystem::path executable;  // what posix_spawn runs
    std::vector<std::string> argv;     // argv[0] included
    std::filesystem::path program;     // the program the command line named, on the host
    bool throughWine = false;
    bool suiteProgram = false;  // one of ours named by its Windows name
};

// Errors: an empty command line, a program that cannot be found, a program
// that is not executable, a Windows program with no Wine installed (the
// message then starts with kWineMissing).
inline constexpr std::string_view kWineMissing = "Wine is not installed";

Result<LaunchPlan> planLaunch(std::string_view commandLine, const ResolveContext& context);

// True for the extensions that need Wine (any case).
bool isWindowsProgram(const std::filesystem::path& program);

}  // namespace kelvra::process
