// Running the command line of exec, play or remove: the code behind program_runner.h.
#include "ventrix/frontend/app/program_runner.h"

#include <cstdio>

#include "common/process/program_resolve.h"
#include "common/wine/registry_bridge.h"
#include "common/wine/wine_runner.h"
#include "ventrix/frontend/app/app_services.h"

namespace kelvra::ventrix::frontend::app {

namespace {
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
}  // namespace

std::string wineMissingText(std::string_view commandLine) {
    return "\"" + std::string(commandLine) +
           "\" is a Windows program, and Wine, which runs Windows programs, is not installed.\n"
           "Install the packages wine and wine64 (for example: apt install wine wine64).";
}

// The drive map and the disc drive decide how the program on the command line is found.
// processEvents is passed as the callback during the run, so the platform's windows keep handling
// events.
bool runScriptProgram(platform::Platform& platform, std::string_view commandLine) {
    auto context = kelvra::process::defaultResolveContext(driveMap());
    context.cdDrive = discDrive();
    auto status = kelvra::wine::runProgram(commandLine, context, [&platform] { platform.processEvents(); });
    if (status) return true;
    const std::string& message = status.error().message;
    // Failures are told apart only by the prefix of their message. A missing Wine or a failed
    // registry bridge is shown in an error box, and anything else goes only to standard error. The
    // result is false in every one of these cases.
    if (startsWith(message, kelvra::process::kWineMissing)) {
        platform.messageBox(kProgramBoxCaption, wineMissingText(commandLine), platform::kBoxIconError);
    } else if (startsWith(message, kelvra::wine::kBridgeFailed)) {
        platform.messageBox(kProgramBoxCaption,
                            "The Windows program's registry entries could not be shared with the suite: " + message,
                            platform::kBoxIconError);
    } else {
        // %.*s with an explicit length is needed because a string_view need not end in a null
        // byte.
        std::fprintf(stderr, "ventrix: cannot start \"%.*s\": %s\n", static_cast<int>(commandLine.size()),
                     commandLine.data(), message.c_str());
    }
    return false;
}

}  // namespace kelvra::ventrix::frontend::app
