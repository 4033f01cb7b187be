// A temporary disc and home for runs of the real `ventrix` program: files
// and archives are written into a work folder, KELVRA_HOME points at a
// private home, and a run returns what the program printed and its exit
// code. Shared by the front end's whole-program tests.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kelvra::ventrix::frontend::app::test {

struct RunResult {
    std::string out;
    int exitCode = -1;
};

class VentrixSandbox {
public:
    VentrixSandbox();
    ~VentrixSandbox();
    VentrixSandbox(const VentrixSandbox&) = delete;
    VentrixSandbox& operator=(const VentrixSandbox&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path work() const { return m_root / "work"; }
    std::filesystem::path home() const { return m_root / "home"; }

    // Writes text to a file under the work folder (folders made as needed).
    void write(const std::string& relative, const std::string& text) const;
    // Builds an archive under the work folder holding the named members,
    // each taken from a file under the work folder, stored LZ-compressed.
    void archive(const std::string& relative,
                 const std::vector<std::pair<std::string, std::string>>& membersAndFiles) const;

    // Runs ventrix with args in folder `cwd` (the work folder when empty).
    // env entries are "NAME=value"; locale variables are cleared first.
    RunResult run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                  const std::filesystem::path& cwd = {}) const;

private:
    std::filesystem::path m_root;
};

// The environment of a windowed run without a display: the offscreen
// platform, a fixed style, silent sound.
inline const std::vector<std::string> kOffscreen{"QT_QPA_PLATFORM=offscreen", "QT_QPA_PLATFORMTHEME=",
                                                 "QT_STYLE_OVERRIDE=fusion", "SDL_AUDIODRIVER=dummy"};

// Runs a program and returns its standard output and exit code; standard
// error is discarded.
RunResult runCapturing(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::filesystem::path& cwd);

}  // namespace kelvra::ventrix::frontend::app::test
