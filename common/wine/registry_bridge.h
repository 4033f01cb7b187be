// One registry for Windows programs and the suite: before a program runs
// under Wine, Wine's "Software" keys of both roots are made the suite's
// store's keys over Wine's own ones; once the program and everything it
// started have ended (the Wine server waited for), what it created, changed
// or deleted there goes into the store in one transaction. Wine's own keys
// are remembered per prefix (wine-own-machine.reg, wine-own-user.reg) so
// they are never taken for the program's. Used by the Wine runner.
#pragma once

#include <filesystem>
#include <functional>

#include "common/base/result.h"
#include "common/registry/store.h"
#include "common/wine/software_tree.h"
#include "common/wine/wine_prefix.h"

namespace kelvra::wine {

inline constexpr std::string_view kBridgeFailed = "registry bridge";

class RegistryBridge {
public:
    // cdDrive: the letter of the disc's CD drive (0: none), which Wine is
    // told to present as a CD-ROM, as installers that look for their disc expect.
    RegistryBridge(const WinePrefix& prefix, registry::Store& store, char cdDrive = 0)
        : m_prefix(prefix), m_store(store), m_cdDrive(cdDrive) {}

    // With the server stopped: Wine's registry files get the store's keys.
    // Nothing is written when anything fails.
    Status pushToWine();

    // With the server stopped after the run: the run's changes (against what
    // the last push gave Wine) go into the store, all or nothing.
    Status pullFromWine();

private:
    const WinePrefix& m_prefix;
    registry::Store& m_store;
    char m_cdDrive;
    std::vector<SoftwareTree> m_pushed;  // per root, what Wine was given
};

}  // namespace kelvra::wine
