// A registry with the window types registered on a headless platform of the
// test's own, bitmaps written into a temporary folder, and a few routines
// for scripts to report what they see:
//   note(number)  prints "[note] <n>"     say(string)  prints "[say] <text>"
//   exit()        stops the calling run
// plus the `string` type (for select_dir) and the type names. Shared by the
// window logic's tests.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ventrix/frontend/platform/builtin_types.h"
#include "ventrix/frontend/platform/platform.h"
#include "ventrix/frontend/platform/scripted_run.h"
#include "ventrix/frontend/windows/headless_windows.h"
#include "ventrix/script/compiler.h"
#include "ventrix/script/message_log.h"
#include "ventrix/script/registry.h"

namespace kelvra::ventrix::frontend::windows::test {

// The headless platform the tests drive: boxes and lines into a string,
// answers from a queue, resources from files in one folder.
class TestPlatform final : public platform::Platform {
public:
    explicit TestPlatform(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    int messageBox(std::string_view caption, std::string_view text, std::uint32_t flags) override;
    windows::WindowBackend& windowBackend() override { return backend != nullptr ? *backend : m_windows; }
    platform::ScriptedRun* scriptedRun() override { return &m_run; }
    bool runProgram(std::string_view, int) override { return false; }
    bool allowExec() const override { return false; }
    bool allowRemoteScripts() const override { return false; }
    bool debugMode() const override { return m_debug; }
    void setDebugMode(bool on) override { m_debug = on; }
    std::vector<std::uint8_t> loadResource(std::string_view name, bool* cameFromHttp) override;

    void addAnswer(std::string answer) { m_run.addAnswer(std::move(answer)); }
    void printLine(std::string_view line) { m_run.printLine(line); }
    std::vector<std::uint32_t> boxFlags;
    // A window backend of the test's own (real windows); headless when null.
    windows::WindowBackend* backend = nullptr;
    std::string text() const { return m_out.str(); }

private:
    std::filesystem::path m_folder;
    std::ostringstream m_out;
    platform::ScriptedRun m_run{m_out, {}};
    windows::HeadlessWindows m_windows{m_run};
    bool m_debug = false;
};

// A bottom-up 8-bit BMP of the given size with a 256-colour palette.
std::vector<std::uint8_t> makeBitmap(std::uint32_t width, std::uint32_t height);

class WindowFixture {
public:
    WindowFixture();
    ~WindowFixture();

    void writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    void writeBitmap(const std::string& name, std::int32_t width, std::int32_t height) const;

    // Compiles (failing the test on errors) and runs; returns the transcript so far.
    std::string run(std::string_view script);
    // The instance of a declared object.
    void* object(std::string_view name) const;

    std::filesystem::path folder;
    TestPlatform platform;
    script::Registry registry;
    platform::RecordMakers makers;
    script::MessageLog log;
    std::vector<script::CompileResult> kept;
};

}  // namespace kelvra::ventrix::frontend::windows::test
