// Ludex's application object: the code behind launcher_app.h.
#include "ludex/launcher_app.h"

#include <filesystem>
#include <optional>

#include "common/dosdrive/drive_map.h"
#include "ludex/dosbox_launch.h"
#include "ludex/messages.h"
#include "ludex/shortcut.h"

namespace kelvra::ludex {

CLauncherApp::CLauncherApp() = default;
CLauncherApp::~CLauncherApp() = default;

bool CLauncherApp::InitInstance() {
    // Qt's styles draw the box's controls in relief already; nothing to switch on.
    std::string path = windowsDirectoryInBuffer(dosdrive::kWindowsDirectory);

    m_scratch = commandLine();
    Language language = chooseLanguage(m_scratch);

    // A Windows directory ending in a backslash gives a doubled one here;
    // the drive map reads it like the system does, as a single one.
    path += kDesktopFolder;
    m_scratch = std::string(kShortcutName);
    path.append(m_scratch.data(), m_scratch.size());
    m_scratch = std::string(kShortcutArgument);

    auto drives = dosdrive::DriveMap::fromEnvironment();
    std::optional<std::filesystem::path> shortcut;
    if (drives)
        if (auto host = drives->toHost(path)) shortcut = *host;

    if (shortcut && canOpenForReading(*shortcut)) {
        // Returns only when the shortcut cannot be started; Ludex then ends
        // quietly, unless what is missing is DOSBox itself: that the user can mend.
        auto started = startShortcut(*shortcut, m_scratch, *drives);
        if (!started && started.error().message == kDosboxMissing)
            messageBox(std::string(dosboxMissingText(language)));
    } else {
        messageBox(messageText(language));
    }
    return false;
}

}  // namespace kelvra::ludex
