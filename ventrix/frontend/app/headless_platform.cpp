// Headless boxes, answers and program starts.
#include "ventrix/frontend/app/headless_platform.h"

#include <cstdio>

#include "ventrix/frontend/app/app_services.h"
#include "ventrix/frontend/app/load_resource.h"
#include "ventrix/frontend/app/program_runner.h"

namespace kelvra::ventrix::frontend::app {

// The answer texts go to m_run, which is declared before m_windows, so it is already built when
// the HeadlessWindows member is constructed from it.
HeadlessPlatform::HeadlessPlatform(std::ostream& out, HeadlessSettings settings)
    : m_run(out, settings.answers),
      m_allowExec(settings.allowExec),
      m_allowRemoteScripts(settings.allowRemoteScripts) {}

// The box flags are ignored: the box only becomes transcript lines and always reads as OK, so a
// script gets the same answer whatever buttons it asked for.
int HeadlessPlatform::messageBox(std::string_view caption, std::string_view text, std::uint32_t) {
    m_run.printBox(caption, text);
    return platform::kBoxResultOk;
}

bool HeadlessPlatform::runProgram(std::string_view commandLine, int) {
    // The command line is printed before the --allow-exec check, so a refused start still shows in
    // the transcript.
    m_run.printLine(std::string("[exec] ").append(commandLine));
    if (!m_allowExec) return false;
    // A window state has no meaning for a program started without windows.
    return runScriptProgram(*this, commandLine);
}

// cameFromHttp may be null when the caller does not care where the bytes came from; an empty
// vector means no source had the resource.
std::vector<std::uint8_t> HeadlessPlatform::loadResource(std::string_view name, bool* cameFromHttp) {
    LoadedResource loaded = load_resource(name);
    if (cameFromHttp != nullptr) *cameFromHttp = loaded.source == ResourceSource::kHttp;
    return std::move(loaded.bytes);
}

}  // namespace kelvra::ventrix::frontend::app
