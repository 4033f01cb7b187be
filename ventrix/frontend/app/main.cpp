// The `ventrix` program: our own options, the registry pass-throughs, then
// the start-up sequence on the headless backend (the only one built so far).
#include <iostream>
#include <string>
#include <vector>

#include "common/registry/reg_export.h"
#include "common/registry/reg_import.h"
#include "common/registry/store.h"
#include "ventrix/frontend/app/headless_platform.h"
#include "ventrix/frontend/app/options.h"
#include "ventrix/frontend/app/startup.h"

namespace {

// --reg-import then --reg-export, on the user's store; exit code.
int runRegistryTransfer(const ventrix::app::ProgramOptions& options) {
    auto store = kelvra::registry::Store::openDefault();
    if (!store) {
        std::cerr << "ventrix: " << store.error().message << '\n';
        return 1;
    }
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

int main(int argc, char** argv) {
    auto options = ventrix::app::parseProgramOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::cerr << "ventrix: " << options.error().message << '\n';
        return 2;
    }
    if (options->regImport || options->regExport) return runRegistryTransfer(*options);
    if (!options->headless && !options->check)
        std::cerr << "ventrix: no window backend in this build, running headless\n";

    ventrix::app::HeadlessSettings settings;
    settings.answers = options->answers;
    settings.allowExec = options->allowExec;
    settings.allowRemoteScripts = options->allowRemoteScripts;
    ventrix::app::HeadlessPlatform platform(std::cout, std::move(settings));
    return ventrix::app::runVentrix(*options, platform);
}
