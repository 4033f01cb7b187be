// Runs a check in a child process that sees one folder mounted read-only, in
// a private mount namespace (inside a user namespace when not root). The
// kernel then refuses writes there to every user, root included, so tests of
// read-only folders run in CI as they do for a developer.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace kelvra::test {

enum class ReadOnlyRun { kPassed, kFailed, kUnavailable };

inline ReadOnlyRun runWithReadOnlyFolder(const std::filesystem::path& folder, const std::function<bool()>& check) {
    constexpr int kUnavailable = 77;
    const pid_t child = ::fork();
    if (child < 0) return ReadOnlyRun::kUnavailable;
    if (child == 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (uid == 0) {
            if (::unshare(CLONE_NEWNS) != 0) ::_exit(kUnavailable);
        } else {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(kUnavailable);
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        const char* path = folder.c_str();
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(path, path, nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, path, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            ::_exit(kUnavailable);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return ReadOnlyRun::kFailed;
    if (WEXITSTATUS(status) == kUnavailable) return ReadOnlyRun::kUnavailable;
    return WEXITSTATUS(status) == 0 ? ReadOnlyRun::kPassed : ReadOnlyRun::kFailed;
}

}  // namespace kelvra::test
