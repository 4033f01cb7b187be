// Starting a program (never through a shell) and waiting for it while the
// caller keeps its own events going: the wait calls back every few
// milliseconds until the program ends. Used by Ventrix's exec, remove and
// play and by Ludex.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/base/result.h"
#include "common/process/program_resolve.h"

namespace kelvra::process {

struct ExitStatus {
    bool exited = false;  // ended by itself; otherwise killed by signal
    int code = 0;         // exit code when exited
    int signal = 0;       // the signal that ended it otherwise
};

struct StartOptions {
    std::filesystem::path currentDirectory;  // empty: this process's own
    // Standard input, output and error on /dev/null, as a program started
    // from a window has no console; false leaves them to the child.
    bool nullStandardStreams = true;
    // "NAME=value" entries set on top of this process's environment.
    std::vector<std::string> environment;
};

class ChildProcess {
public:
    static Result<ChildProcess> start(const LaunchPlan& plan, const StartOptions& options);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    // A child still running is left to run, as Windows leaves a process
    // whose handle is closed.
    ~ChildProcess();

    pid_t pid() const { return m_pid; }

    // The status once it has ended, without waiting.
    Result<std::optional<ExitStatus>> poll();

    // Returns when the program has ended; whileWaiting (may be empty) is
    // called about every interval meanwhile.
    Result<ExitStatus> wait(const std::function<void()>& whileWaiting,
                            std::chrono::milliseconds interval = std::chrono::milliseconds(10));

private:
    ChildProcess(pid_t pid, int pidFd) : m_pid(pid), m_pidFd(pidFd) {}
    void sleepOrWake(std::chrono::milliseconds interval) const;

    pid_t m_pid = -1;
    int m_pidFd = -1;  // wakes the wait as soon as the child ends; -1 when the kernel has none
    std::optional<ExitStatus> m_status;
};

// The command line planned and started in currentDirectory, then waited
// for; errors when it cannot be found or started.
Result<ExitStatus> runCommandLine(std::string_view commandLine, const ResolveContext& context,
                                  const std::function<void()>& whileWaiting,
                                  std::chrono::milliseconds interval = std::chrono::milliseconds(10));

// A planned program started with options and waited for.
Result<ExitStatus> runPlan(const LaunchPlan& plan, const StartOptions& options,
                           const std::function<void()>& whileWaiting,
                           std::chrono::milliseconds interval = std::chrono::milliseconds(10));

}  // namespace kelvra::process
