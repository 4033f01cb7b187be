// Starting a command line the way the suite starts every program: the code behind wine_runner.h.
#include "common/wine/wine_runner.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "common/wine/registry_bridge.h"
#include "common/wine/wine_prefix.h"

namespace kelvra::wine {

namespace fs = std::filesystem;

namespace {

// An exclusive lock on a file, taken while the caller's events go on.
class PrefixLock {
public:
    ~PrefixLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    }
    // Opens or creates the lock file, then polls a non-blocking exclusive flock every 50 ms,
    // calling whileWaiting each round. The caller's events keep running instead of blocking inside
    // flock.
    Status take(const fs::path& file, const std::function<void()>& whileWaiting) {
        m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) return makeError("cannot open '" + file.string() + "': " + std::strerror(errno));
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            // EINTR is retried like a held lock, and only other errors end the wait.
            if (errno != EWOULDBLOCK && errno != EINTR)
                return makeError("cannot lock '" + file.string() + "': " + std::strerror(errno));
            if (whileWaiting) whileWaiting();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return success();
    }

private:
    int m_fd = -1;
};

Result<process::ExitStatus> runUnderWine(const process::LaunchPlan& plan, const process::ResolveContext& context,
                                         const std::function<void()>& whileWaiting) {
    // Windows programs need the suite's drives, because the drives' home serves as the Wine
    // prefix.
    if (!context.drives) return makeError("cannot run a Windows program without the suite's drives");
    auto prefix = WinePrefix::locate(context.drives->home(), context.searchPath);
    if (!prefix) return prefix.error();
    PrefixLock lock;
    // The lock lives until this function returns. It therefore covers setup, the registry push,
    // the run, the server wait and the pull.
    if (auto locked = lock.take(prefix->home() / ".wine-run.lock", whileWaiting); !locked) return locked.error();
    if (auto created = prefix->ensureCreated(whileWaiting); !created) return created.error();
    // This ensures a server left by an earlier run has ended and written its files before the
    // bridge writes into them.
    if (auto waited = prefix->waitForServer(whileWaiting); !waited) return waited.error();

    auto store = registry::Store::open(prefix->home() / "registry.db");
    if (!store) return makeError(std::string(kBridgeFailed) + ": " + store.error().message);
    RegistryBridge bridge(*prefix, **store, context.cdDrive);
    if (auto pushed = bridge.pushToWine(); !pushed) return pushed.error();

    process::StartOptions options;
    options.currentDirectory = context.currentDirectory;
    options.environment = prefix->environment();
    // Unlike runTool, the program runs in the caller's current directory rather than in the
    // prefix.
    auto status = process::runPlan(plan, options, whileWaiting);
    if (!status) return status.error();
    // The server writes the registry files when the program and all it started have ended.
    if (auto waited = prefix->waitForServer(whileWaiting); !waited)
        return makeError(std::string(kBridgeFailed) + ": " + waited.error().message);
    if (auto pulled = bridge.pullFromWine(); !pulled) return pulled.error();
    // The program's own exit status is returned even when nonzero. Only failures to launch, wait
    // or carry the registry become errors.
    return status;
}

}  // namespace

Result<process::ExitStatus> runProgram(std::string_view commandLine, const process::ResolveContext& context,
                                       const std::function<void()>& whileWaiting) {
    auto plan = process::planLaunch(commandLine, context);
    if (!plan) return plan.error();
    // planLaunch decides which programs go through Wine. Any other program gets only its current
    // directory set, with no Wine environment and no lock.
    if (plan->throughWine) return runUnderWine(*plan, context, whileWaiting);
    process::StartOptions options;
    options.currentDirectory = context.currentDirectory;
    return process::runPlan(*plan, options, whileWaiting);
}

}  // namespace kelvra::wine
