// The headless backend of the Platform seam: every box becomes transcript
// lines on an output stream, every window's result comes from the queue of
// `--answer` texts, and programs start only when `--allow-exec` allows it.
// Used by `ventrix --headless`, `--check` and by tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ventrix/frontend/app/movie_check.h"
#include "ventrix/frontend/platform/platform.h"
#include "ventrix/frontend/platform/scripted_run.h"
#include "ventrix/frontend/windows/headless_windows.h"

namespace kelvra::ventrix::frontend::app {

struct HeadlessSettings {
    std::vector<std::string> answers;
    bool allowExec = false;
    bool allowRemoteScripts = false;
};

class HeadlessPlatform final : public platform::Platform {
public:
    HeadlessPlatform(std::ostream& out, HeadlessSettings settings);

    int messageBox(std::string_view caption, std::string_view text, std::uint32_t flags) override;
    windows::WindowBackend& windowBackend() override { return m_windows; }
    platform::ScriptedRun* scriptedRun() override { return &m_run; }
    bool runProgram(std::string_view commandLine, int showState) override;
    bool allowExec() const override { return m_allowExec; }
    bool allowRemoteScripts() const override { return m_allowRemoteScripts; }
    bool debugMode() const override { return m_debugMode; }
    void setDebugMode(bool on) override { m_debugMode = on; }
    std::vector<std::uint8_t> loadResource(std::string_view name, bool* cameFromHttp) override;

private:
    platform::ScriptedRun m_run;
    windows::HeadlessWindows m_windows{m_run, movieOpens};
    bool m_allowExec;
    bool m_allowRemoteScripts;
    bool m_debugMode = false;
};

}  // namespace kelvra::ventrix::frontend::app
