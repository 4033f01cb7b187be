// The headless backend of the Platform seam: every box becomes transcript
// lines on an output stream, every window's result comes from the queue of
// `--answer` texts, and programs start only when `--allow-exec` allows it.
// Used by the `ventrix` program (the only backend for now) and by tests.
#pragma once

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "ventrix/frontend/app/platform.h"

namespace ventrix::app {

struct HeadlessSettings {
    std::vector<std::string> answers;
    bool allowExec = false;
    bool allowRemoteScripts = false;
};

class HeadlessPlatform final : public Platform {
public:
    HeadlessPlatform(std::ostream& out, HeadlessSettings settings);

    bool headless() const override { return true; }
    int messageBox(std::string_view caption, std::string_view text, std::uint32_t flags) override;
    std::optional<std::string> takeAnswer() override;
    std::ostream& transcript() override { return m_out; }
    bool runProgram(std::string_view commandLine, int showState) override;
    bool allowExec() const override { return m_allowExec; }
    bool allowRemoteScripts() const override { return m_allowRemoteScripts; }
    bool debugMode() const override { return m_debugMode; }
    void setDebugMode(bool on) override { m_debugMode = on; }
    std::vector<std::uint8_t> loadResource(std::string_view name, bool* cameFromHttp) override;

private:
    std::ostream& m_out;
    std::deque<std::string> m_answers;
    bool m_allowExec;
    bool m_allowRemoteScripts;
    bool m_debugMode = false;
};

}  // namespace ventrix::app
