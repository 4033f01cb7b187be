// Wine as the suite runs it: the prefix is KELVRA_HOME (so Wine's drives
// are the suite's), Wine's programs found beside `wine` on the PATH, the
// environment every Wine command gets, setting up a new prefix and waiting
// for the Wine server to end (it writes its registry files when it ends).
// Used by the registry bridge.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/base/result.h"
#include "common/process/program_resolve.h"

namespace kelvra::wine {

class WinePrefix {
public:
    // Errors (starting with process::kWineMissing) when wine or wineserver
    // is not on the search path.
    static Result<WinePrefix> locate(const std::filesystem::path& home, const std::string& searchPath);

    const std::filesystem::path& home() const { return m_home; }
    std::filesystem::path machineFile() const { return m_home / "system.reg"; }
    std::filesystem::path userFile() const { return m_home / "user.reg"; }

    // WINEPREFIX, quiet debug output unless the user asked for some, and no
    // menu entries on the host (winemenubuilder), no .NET or HTML engine
    // downloads asked for (mscoree, mshtml).
    std::vector<std::string> environment() const;

    // Runs wineboot when the prefix has no registry yet, then waits for the server.
    Status ensureCreated(const std::function<void()>& whileWaiting) const;

    // Returns when no Wine program of this prefix runs and the server has
    // ended (at once when none runs).
    Status waitForServer(const std::function<void()>& whileWaiting) const;

private:
    WinePrefix(std::filesystem::path home, std::filesystem::path bin) : m_home(std::move(home)), m_bin(std::move(bin)) {}
    Status runTool(const std::string& tool, const std::vector<std::string>& args,
                   const std::function<void()>& whileWaiting) const;

    std::filesystem::path m_home;
    std::filesystem::path m_bin;  // the folder holding wine, wineserver, wineboot
};

}  // namespace kelvra::wine
