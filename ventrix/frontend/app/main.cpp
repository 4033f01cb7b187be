// The `ventrix` program: our own options, the registry pass-throughs, then
// the start-up sequence in windows when a display exists, or headless when
// asked (`--headless`, `--check`). Without a display nothing switches modes
// silently: the program says so and stops.
#include <iostream>
#include <string>
#include <vector>

#include "common/registry/reg_export.h"
#include "common/registry/reg_import.h"
#include "common/registry/store.h"
#include "ventrix/frontend/app/builtin_library.h"
#include "ventrix/frontend/app/headless_platform.h"
#include "ventrix/frontend/app/options.h"
#include "ventrix/frontend/app/startup.h"
#if KELVRA_VENTRIX_WINDOWS
#include "ventrix/frontend/qt/run_windowed.h"
#endif

namespace {

// --reg-import then --reg-export, on the user's store; exit code.
int runRegistryTransfer(const kelvra::ventrix::frontend::app::ProgramOptions& options) {
    // One store serves both steps. If it cannot be opened, neither step runs and the exit code is
    // 1.
    auto store = kelvra::registry::Store::openDefault();
    if (!store) {
        std::cerr << "ventrix: " << store.error().message << '\n';
        return 1;
    }
    // Import runs before export, so when both options are given the exported file already holds
    // what was just imported. A failed import stops before the export.
    if (options.regImport) {
        auto imported = kelvra::registry::importRegFile(*store.value(), *options.regImport);
        if (!imported) {
            std::cerr << "ventrix: " << imported.error().message << '\n';
            return 1;
        }
    }
    if (options.regExport) {
        auto exported = kelvra::registry::exportRegFile(*store.value(), *options.regExport, std::nullopt);
        if (!exported) {
            std::cerr << "ventrix: " << exported.error().message << '\n';
            return 1;
        }
    }
    return 0;
}

}  // namespace

// Exit codes are 2 for an option that lacks its value, 1 for a registry failure or a missing
// display, 0 for help and version, and otherwise whatever runVentrix returns.
int main(int argc, char** argv) {
    auto options = kelvra::ventrix::frontend::app::parseProgramOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::cerr << "ventrix: " << options.error().message << '\n';
        return 2;
    }
    // --help is checked before --version, and both come before everything else. With both given,
    // only the usage text is printed.
    if (options->help) {
        std::cout << kelvra::ventrix::frontend::app::kUsageText
                  << "\nOptions of this system: --headless, --answer TEXT, --snapshot DIR, --allow-exec,\n"
                     "--allow-remote-scripts, --check, --disc DIR, --reg-import FILE, --reg-export FILE,\n"
                     "--help, --version\n";
        return 0;
    }
    if (options->version) {
        std::cout << kelvra::ventrix::frontend::app::kVersionText << '\n';
        return 0;
    }
    // A registry transfer replaces the whole run: no platform is built, so any script tokens and
    // --headless are ignored when --reg-import or --reg-export is present.
    if (options->regImport || options->regExport) return runRegistryTransfer(*options);
    // The windowed mode is the default. Only --headless or --check selects the transcript mode;
    // otherwise a missing display, or a build without windows, ends the program with code 1.
    if (!options->headless && !options->check) {
#if KELVRA_VENTRIX_WINDOWS
        if (kelvra::ventrix::frontend::qt::displayAvailable()) return kelvra::ventrix::frontend::qt::runWindowed(*options, argc, argv);
        std::cerr << "ventrix: no display to show windows on; run with --headless for the transcript\n";
#else
        std::cerr << "ventrix: this build has no windows; run with --headless for the transcript\n";
#endif
        return 1;
    }

    kelvra::ventrix::frontend::app::HeadlessSettings settings;
    settings.answers = options->answers;
    settings.allowExec = options->allowExec;
    settings.allowRemoteScripts = options->allowRemoteScripts;
    // The headless platform writes its transcript to standard output, while the errors above go to
    // standard error.
    kelvra::ventrix::frontend::app::HeadlessPlatform platform(std::cout, std::move(settings));
    return kelvra::ventrix::frontend::app::runVentrix(*options, platform);
}
