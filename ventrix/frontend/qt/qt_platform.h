// The Platform of `ventrix` with windows: Qt message boxes, the Qt window
// backend, the screen's colour depth, and programs started while the windows
// stay live. A run given `--answer` or `--snapshot` is scripted: it prints the
// headless transcript too and no window waits for a person.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ventrix/frontend/platform/platform.h"
#include "ventrix/frontend/platform/scripted_run.h"
#include "ventrix/frontend/qt/qt_windows.h"
#include "ventrix/frontend/qt/snapshots.h"

namespace kelvra::ventrix::frontend::qt {

struct QtSettings {
    std::vector<std::string> answers;
    std::optional<std::filesystem::path> snapshotFolder;
    bool allowExec = false;
    bool allowRemoteScripts = false;
};

class QtPlatform final : public platform::Platform {
public:
    QtPlatform(std::ostream& out, QtSettings settings);

    int messageBox(std::string_view caption, std::string_view text, std::uint32_t flags) override;
    windows::WindowBackend& windowBackend() override { return m_windows; }
    platform::ScriptedRun* scriptedRun() override { return m_run ? &*m_run : nullptr; }
    bool runProgram(std::string_view commandLine, int showState) override;
    void processEvents() override;
    int colorDepth() const override;
    // A person at the windows may start programs; a scripted run needs --allow-exec.
    bool allowExec() const override { return m_allowExec || !m_run; }
    bool allowRemoteScripts() const override { return m_allowRemoteScripts; }
    bool debugMode() const override { return m_debugMode; }
    void setDebugMode(bool on) override { m_debugMode = on; }
    std::vector<std::uint8_t> loadResource(std::string_view name, bool* cameFromHttp) override;

private:
    std::optional<platform::ScriptedRun> m_run;
    Snapshots m_snapshots;
    QtWindows m_windows;
    bool m_allowExec;
    bool m_allowRemoteScripts;
    bool m_debugMode = false;
};

}  // namespace kelvra::ventrix::frontend::qt
