// The windowed run of `ventrix`.
#include "ventrix/frontend/qt/run_windowed.h"

#include <cstdlib>
#include <iostream>

#include <QApplication>

#include "ventrix/frontend/app/startup.h"
#include "ventrix/frontend/qt/dialog_font.h"
#include "ventrix/frontend/qt/qt_platform.h"

namespace kelvra::ventrix::frontend::qt {
namespace {

bool set(const char* name) {
    // An empty variable counts the same as an unset one.
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool displayAvailable() { return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY"); }

int runWindowed(const app::ProgramOptions& options, int argc, char** argv) {
    QApplication application(argc, argv);
    // Closing a dialog or movie window must not end the application, since later windows of the
    // same run still need it.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!loadDialogFont())
        std::cerr << "ventrix: the dialog font (fonts-wine) is missing; using the default font\n";
    QtSettings settings;
    settings.answers = options.answers;
    settings.snapshotFolder = options.snapshot;
    settings.allowExec = options.allowExec;
    settings.allowRemoteScripts = options.allowRemoteScripts;
    // The platform writes its transcript to standard output. runVentrix's result becomes the
    // process exit code.
    QtPlatform platform(std::cout, std::move(settings));
    return app::runVentrix(options, platform);
}

}  // namespace kelvra::ventrix::frontend::qt
