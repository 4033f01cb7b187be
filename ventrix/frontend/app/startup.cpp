// The start-up sequence, step by step in its fixed order.
#include "ventrix/frontend/app/startup.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <system_error>

#include "common/dosdrive/case_resolve.h"
#include "ventrix/file/trees.h"
#include "ventrix/frontend/app/app_services.h"
#include "ventrix/frontend/app/builtin_library.h"
#include "ventrix/frontend/app/script_type.h"
#include "ventrix/script/machine.h"
#include "ventrix/script/message_log.h"

namespace kelvra::ventrix::frontend::app {
namespace {

// Lets the script diagnostics be shown by the platform. Each piece of information becomes a
// task-modal information box. runVentrix uses it only when the script produced no code.
class PlatformDiagnosticsBox final : public script::DiagnosticsBox {
public:
    explicit PlatformDiagnosticsBox(platform::Platform& platform) : m_platform(platform) {}
    void showInformation(std::string_view caption, std::string_view text) override {
        m_platform.messageBox(caption, text, platform::kBoxTaskModal | platform::kBoxIconInformation);
    }

private:
    platform::Platform& m_platform;
};

// The result of reading the command line. A script token replaces the default name, and a later
// script token replaces an earlier one. help is set when a help token was seen.
struct TokenOutcome {
    std::string scriptName = kDefaultScript;
    bool help = false;
};

// Archive names, like every file name, may differ from the file's in case.
void addArchive(std::string_view name, const platform::Platform& platform) {
    std::error_code ec;
    // A name that exists as given, relative to the current folder, is used unchanged; anything
    // else goes through hostPath. The error code keeps exists from throwing, and an error counts
    // as the name not existing.
    const std::filesystem::path path = std::filesystem::exists(name, ec) ? std::filesystem::path(name) : hostPath(name);
    auto added = file::tree_add(path);
    // Debug mode here reflects only the tokens read so far. So "+d" must come before an archive
    // for that archive's failure to be printed.
    if (!added && platform.debugMode())
        std::fprintf(stderr, "ventrix: %s\n", added.error().message.c_str());
}

TokenOutcome readTokens(const ProgramOptions& options, platform::Platform& platform) {
    TokenOutcome outcome;
    for (const std::string& token : options.tokens) {
        // Tokens are handled strictly in order, so debug switches and archive additions take
        // effect in the sequence given.
        switch (classifyToken(token)) {
        case TokenKind::kHelp:
            outcome.help = true;
            // Help stops reading at once, and later tokens are not processed. Archives added
            // before this point are closed by shutDown in runVentrix.
            return outcome;
        case TokenKind::kDebugOff: platform.setDebugMode(false); break;
        case TokenKind::kDebugOn: platform.setDebugMode(true); break;
        case TokenKind::kIgnored: break;
        // The two-character option prefix is stripped, so "+adata.tre" adds "data.tre".
        case TokenKind::kArchiveOption: addArchive(std::string_view(token).substr(2), platform); break;
        case TokenKind::kArchive: addArchive(token, platform); break;
        case TokenKind::kScript: outcome.scriptName = token; break;
        }
    }
    return outcome;
}

// "ventrix.tre" in the folder the disc starts from, spelled in any case as
// CD names often are.
void addDefaultArchive(const ProgramOptions& options, platform::Platform& platform) {
    std::error_code ec;
    // The folder to search is the --disc folder, or else the working folder. If the working folder
    // cannot be read, no default archive is added.
    const auto folder = options.disc ? *options.disc : std::filesystem::current_path(ec);
    if (ec) return;
    // Finds the name as it is actually spelled on disk, whatever its case.
    if (auto name = kelvra::dosdrive::findNameIgnoringCase(folder, kDefaultArchive)) {
        // Without --disc, the found name is used bare, relative to the working folder it was found
        // in.
        const auto path = options.disc ? folder / *name : std::filesystem::path(*name);
        addArchive(path.string(), platform);
    }
}

void reportArchiveProblems(const platform::Platform& platform) {
    // Archive problems are printed only in debug mode.
    if (!platform.debugMode()) return;
    for (const auto& problem : file::tree_problems()) std::fprintf(stderr, "ventrix: %s\n", problem.c_str());
}

const script::CodeList* loadScript(const std::string& name, platform::Platform& platform) {
    bool fromHttp = false;
    // loadResource reports through fromHttp whether the bytes came over HTTP. Empty bytes, from a
    // missing resource or an empty file alike, give no code and nothing is compiled.
    const auto bytes = platform.loadResource(name, &fromHttp);
    if (bytes.empty()) return nullptr;
    return compileResource(name.c_str(), bytes, fromHttp);
}

// Closes every archive tree. runVentrix calls it on each of its return paths.
void shutDown() { file::tree_close_all(); }

}  // namespace

std::filesystem::path discFolder(const ProgramOptions& options) {
    if (options.disc) return *options.disc;
    std::error_code ec;
    // The executable's own path through the Linux /proc link. If that fails, the working folder is
    // used instead, and an empty path results if that fails too.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : self.parent_path();
}

int runVentrix(const ProgramOptions& options, platform::Platform& platform) {
    // Clears archives and debug mode left by an earlier run in the same process, so each run
    // starts from the same state.
    file::tree_close_all();
    platform.setDebugMode(false);
    const TokenOutcome outcome = readTokens(options, platform);
    if (outcome.help) {
        shutDown();
        platform.messageBox(kUsageCaption, kUsageText, platform::kBoxTaskModal | platform::kBoxIconInformation);
        return 0;
    }
    // The default archive is added after the command-line archives, so it is searched after them.
    addDefaultArchive(options, platform);
    reportArchiveProblems(platform);

    // The library is registered before the script is loaded and compiled below.
    registerBuiltinLibrary(script::programRegistry(), platform);
    mountDisc(discFolder(options));

    // In debug mode the working folder is left where it is. Otherwise it moves to the disc folder,
    // and a failed move is ignored.
    if (!platform.debugMode()) {
        std::error_code ec;
        std::filesystem::current_path(discFolder(options), ec);
    }

    const script::CodeList* program = loadScript(outcome.scriptName, platform);
    // --check only compiles. The message log goes to the transcript, and the exit code is 1 when
    // no code was produced.
    if (options.check) {
        if (platform::ScriptedRun* run = platform.scriptedRun())
            run->transcript() << script::programMessageLog().text() << std::flush;
        shutDown();
        return program != nullptr ? 0 : 1;
    }
    // A failed load shows the diagnostics, then the load-failed box. The exit code is 0 in both
    // branches.
    if (program != nullptr) {
        script::run(program);
    } else {
        PlatformDiagnosticsBox box(platform);
        script::show_diagnostics(script::programMessageLog(), box);
        platform.messageBox(kLoadFailedCaption, kLoadFailedText, platform::kBoxIconError);
    }
    shutDown();
    return 0;
}

}  // namespace kelvra::ventrix::frontend::app
