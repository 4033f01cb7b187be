// Starting a program (never through a shell) and waiting for it while the caller keeps its own
// events going: the code behind child_process.h.
#include "common/process/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

// The process's own environment: passed to the child unchanged when no overrides are given, and
// the base that mergedEnvironment lays overrides on.
extern char** environ;

namespace kelvra::process {

namespace {

constexpr const char* kNullDevice = "/dev/null";

// Returns a descriptor that becomes readable when the child ends, or -1 when the system call is
// unavailable at build time or fails. Close-on-exec keeps it out of programs this process later
// executes.
int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#else
    (void)pid;
#endif
    return -1;
}

// Only normal exit and death by signal are recognised; any other raw status leaves the ExitStatus
// defaults.
ExitStatus decode(int raw) {
    ExitStatus status;
    if (WIFEXITED(raw)) {
        status.exited = true;
        status.code = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        status.signal = WTERMSIG(raw);
    }
    return status;
}

// The spawn settings: working folder, null streams, no inherited
// descriptors, default signal handling and no blocked signals.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attr);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Each step runs only while rc is still zero, so the first failing call's error number is
    // returned and later steps are skipped. With null streams, descriptor 0 opens the null device
    // read-write and is duplicated onto 1 and 2. Closing from 3 then leaves only 0-2 open in the
    // child.
    int configure(const StartOptions& options) {
        int rc = 0;
        if (options.nullStandardStreams) {
            rc = rc ? rc : posix_spawn_file_actions_addopen(&m_actions, 0, kNullDevice, O_RDWR, 0);
            rc = rc ? rc : posix_spawn_file_actions_adddup2(&m_actions, 0, 1);
            rc = rc ? rc : posix_spawn_file_actions_adddup2(&m_actions, 0, 2);
        }
        rc = rc ? rc : posix_spawn_file_actions_addclosefrom_np(&m_actions, 3);
        if (!options.currentDirectory.empty())
            rc = rc ? rc : posix_spawn_file_actions_addchdir_np(&m_actions, options.currentDirectory.c_str());
        // Every signal except SIGKILL and SIGSTOP, whose handling cannot change, is reset to its
        // default action, and the mask is emptied, whatever this process blocks or ignores.
        sigset_t none, defaults;
        sigemptyset(&none);
        sigfillset(&defaults);
        sigdelset(&defaults, SIGKILL);
        sigdelset(&defaults, SIGSTOP);
        rc = rc ? rc : posix_spawnattr_setsigmask(&m_attr, &none);
        rc = rc ? rc : posix_spawnattr_setsigdefault(&m_attr, &defaults);
        rc = rc ? rc : posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        return rc;
    }

    const posix_spawn_file_actions_t* actions() const { return &m_actions; }
    const posix_spawnattr_t* attributes() const { return &m_attr; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attr;
};

// This process's environment with the overrides laid on top.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
    // An inherited entry is dropped when any override has the same name, the text before the first
    // '='. Overrides are appended after, so FOO=1 replaces an inherited FOO. An override without
    // '=' uses its whole text as the name.
    std::vector<std::string> merged;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text(*entry);
        bool replaced = false;
        for (const std::string& o : overrides) replaced = replaced || nameOf(o) == nameOf(text);
        if (!replaced) merged.push_back(std::move(text));
    }
    merged.insert(merged.end(), overrides.begin(), overrides.end());
    return merged;
}

}  // namespace

// The argv and envp pointers point into plan.argv and the local environment strings, which outlive
// the posix_spawn call. An empty override list passes environ unchanged. A pid descriptor of -1
// still yields a usable ChildProcess that waits by sleeping.
Result<ChildProcess> ChildProcess::start(const LaunchPlan& plan, const StartOptions& options) {
    if (plan.argv.empty()) return makeError("cannot start '" + plan.executable.string() + "': no arguments");
    SpawnSetup setup;
    if (int rc = setup.configure(options); rc != 0)
        return makeError("cannot prepare to start '" + plan.executable.string() + "': " + std::strerror(rc));
    std::vector<char*> argv;
    for (const std::string& arg : plan.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    std::vector<char*> envp;
    if (!options.environment.empty()) {
        environment = mergedEnvironment(options.environment);
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
    }
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, plan.executable.c_str(), setup.actions(), setup.attributes(), argv.data(),
                           envp.empty() ? environ : envp.data());
    if (rc != 0) return makeError("cannot start '" + plan.executable.string() + "': " + std::strerror(rc));
    return ChildProcess(pid, openPidFd(pid));
}

// The moved-from object gets pid -1 and no descriptor, so its destructor closes nothing, and its
// poll fails unless it already held a status.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(other.m_pid), m_pidFd(other.m_pidFd), m_status(other.m_status) {
    other.m_pid = -1;
    other.m_pidFd = -1;
}

// Only the descriptor is closed; the child is neither waited for nor signalled here.
ChildProcess::~ChildProcess() {
    if (m_pidFd >= 0) ::close(m_pidFd);
}

// A recorded status is returned without calling waitpid again, because the child is already reaped
// and its pid may be reused. A waitpid result of 0 means the child still runs, giving an empty
// optional.
Result<std::optional<ExitStatus>> ChildProcess::poll() {
    if (m_status) return m_status;
    if (m_pid < 0) return makeError("no process was started");
    int raw = 0;
    pid_t done;
    do {
        done = ::waitpid(m_pid, &raw, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done < 0) return makeError("cannot wait for process " + std::to_string(m_pid) + ": " + std::strerror(errno));
    if (done == 0) return std::optional<ExitStatus>();
    m_status = decode(raw);
    return m_status;
}

// With a pid descriptor, poll returns as soon as the child ends, so wait notices the exit before
// the interval runs out. Without one, the full interval is slept; 250 ms becomes 0 s and 250000000
// ns.
void ChildProcess::sleepOrWake(std::chrono::milliseconds interval) const {
    if (m_pidFd >= 0) {
        pollfd fd{m_pidFd, POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(interval.count()));
        return;
    }
    timespec pause{static_cast<time_t>(interval.count() / 1000), static_cast<long>(interval.count() % 1000) * 1000000L};
    ::nanosleep(&pause, nullptr);
}

// Polling comes before the callback and the sleep, so a child that has already finished returns
// without whileWaiting being called. A poll error ends the loop at once.
Result<ExitStatus> ChildProcess::wait(const std::function<void()>& whileWaiting, std::chrono::milliseconds interval) {
    for (;;) {
        auto status = poll();
        if (!status) return status.error();
        if (*status) return **status;
        if (whileWaiting) whileWaiting();
        sleepOrWake(interval);
    }
}

// Only the current directory is carried from the context into the start options; every other
// option keeps its default.
Result<ExitStatus> runCommandLine(std::string_view commandLine, const ResolveContext& context,
                                  const std::function<void()>& whileWaiting, std::chrono::milliseconds interval) {
    auto plan = planLaunch(commandLine, context);
    if (!plan) return plan.error();
    StartOptions options;
    options.currentDirectory = context.currentDirectory;
    return runPlan(*plan, options, whileWaiting, interval);
}

Result<ExitStatus> runPlan(const LaunchPlan& plan, const StartOptions& options,
                           const std::function<void()>& whileWaiting, std::chrono::milliseconds interval) {
    auto child = ChildProcess::start(plan, options);
    if (!child) return child.error();
    return child->wait(whileWaiting, interval);
}

}  // namespace kelvra::process
