// Ludex's application object. Its instance start-up step starts the game's
// desktop shortcut, or explains in English or German how to make one, and
// then always reports failure so the application ends at once.
#pragma once

#include <string>

#include "ludex/app_framework.h"

namespace kelvra::ludex {

class CLauncherApp : public AppFramework {
public:
    CLauncherApp();
    ~CLauncherApp() override;

protected:
    bool InitInstance() override;

private:
    // Holds in turn the command line, the shortcut's file name and the
    // argument the shortcut is started with.
    std::string m_scratch;
};

}  // namespace kelvra::ludex
