// Temporary folders and a fork/exec runner that captures standard output.
#include "tests/ventrix/frontend/app/ventrix_sandbox.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kelvra::ventrix::frontend::app::test {

namespace fs = std::filesystem;

// mkdtemp replaces the XXXXXX in pattern in place, giving a unique root. Failure throws, so every
// constructed sandbox has its work and home folders.
VentrixSandbox::VentrixSandbox() {
    std::string pattern = (fs::temp_directory_path() / "ventrix_app_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
    fs::create_directories(work());
    fs::create_directories(home());
}

// The error_code overload keeps the destructor from throwing if removal fails.
VentrixSandbox::~VentrixSandbox() {
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

void VentrixSandbox::write(const std::string& relative, const std::string& text) const {
    const fs::path file = work() / relative;
    fs::create_directories(file.parent_path());
    // Binary mode writes the string verbatim, CRLF pairs and embedded zero bytes included. The
    // temporary stream closes at the end of the statement.
    std::ofstream(file, std::ios::binary) << text;
}

void VentrixSandbox::archive(const std::string& relative,
                             const std::vector<std::pair<std::string, std::string>>& membersAndFiles) const {
    // Every member is stored with -m lz. A nonzero exit from arcbuild throws.
    std::vector<std::string> argv{KELVRA_ARCBUILD, "build", "-o", (work() / relative).string(), "-m", "lz"};
    for (const auto& [member, file] : membersAndFiles) {
        argv.insert(argv.end(), {"-n", member, (work() / file).string()});
    }
    const RunResult built = runCapturing(argv, {}, work());
    if (built.exitCode != 0) throw std::runtime_error("arcbuild failed for " + relative);
}

RunResult VentrixSandbox::run(const std::vector<std::string>& args, const std::vector<std::string>& env,
                              const fs::path& cwd) const {
    std::vector<std::string> argv{KELVRA_VENTRIX};
    argv.insert(argv.end(), args.begin(), args.end());
    // Empty locale values make the child unset these variables, so the host locale never leaks in.
    // Caller entries come later and win.
    std::vector<std::string> fullEnv{"KELVRA_HOME=" + home().string(), "LC_ALL=", "LC_MESSAGES=", "LANG="};
    fullEnv.insert(fullEnv.end(), env.begin(), env.end());
    return runCapturing(argv, fullEnv, cwd.empty() ? work() : cwd);
}

RunResult runCapturing(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const fs::path& cwd) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        for (const auto& entry : env) {
            const auto eq = entry.find('=');
            const std::string name = entry.substr(0, eq), value = entry.substr(eq + 1);
            if (value.empty()) {
                ::unsetenv(name.c_str());
            } else {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
        // Status 126 means the folder change failed, and 127 means execv did. execv does not
        // search PATH, so argv[0] must be a path.
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        std::vector<char*> raw;
        for (const auto& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
        raw.push_back(nullptr);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    RunResult result;
    // Reads until end of file before waitpid, so a child blocked on a full pipe still finishes.
    // End of file comes only because the parent closed its write end above.
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace kelvra::ventrix::frontend::app::test
