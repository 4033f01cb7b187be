// Start-up and shutdown (see sunvel_app.h).
#include "sunvel/app/sunvel_app.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>

#include "common/registry/store.h"
#include "sunvel/app/main_dialog.h"
#include "sunvel/app/subtitle_editor_window.h"
#include "sunvel/app/video_window.h"
#include "sunvel/player/player_strings.h"
#include "sunvel/player/preferences.h"

namespace kelvra::sunvel::app {

int runSunvel(const player::CommandLine& commandLine) {
    // A demo run with an empty or all-space movie name has nothing to play, so it returns 0 before
    // any window is made.
    if (commandLine.movie.find_first_not_of(' ') == std::string::npos && commandLine.demo) return 0;
    QFontDatabase::addApplicationFont("/usr/share/wine/fonts/ms_sans_serif.ttf");
    QApplication::setFont(QFont("MS Sans Serif", 8));

    auto store = kelvra::registry::Store::openDefault();
    std::unique_ptr<player::Preferences> preferences;
    auto badValue = [] {
        QMessageBox::warning(QApplication::focusWidget(), "Qel Movie Player", player::loadString(player::kStrBadRegistry));
    };
    // Without a settings store there are no Preferences: start-up uses a value-initialised
    // SettingsRecord and nothing is saved at exit.
    if (store) preferences = std::make_unique<player::Preferences>(**store, badValue);
    const player::SettingsRecord record = preferences ? preferences->startupSettings() : player::SettingsRecord{};

    MainDialog dialog(preferences.get());
    player::Player& player = dialog.player();
    player.c.bDemo = commandLine.demo;
    player.directSound = !commandLine.noDirectSound;
    player.c.szMovieFile = commandLine.movie;
    dialog.applySettings(record);
    // Demo mode never shows the main dialog; the video window is detached into a top-level window
    // of its own and starts with the full-screen toggle set.
    if (!player.c.bDemo) dialog.show();
    if (player.c.bDemo) {
        dialog.videoWindow().setParent(nullptr, Qt::Window);
        player.c.bFullScreenToggle = true;
    }
    player.mainLoop();
    // The editor asks about unsaved subtitles before the program ends.
    dialog.editorWindow().closeEditor(true);
    // Reached after mainLoop returns and the editor has had its chance to save; settings are
    // written back only in interactive mode with a store.
    if (!player.c.bDemo && preferences) preferences->saveSettings(dialog.captureSettings());
    return 0;
}

}  // namespace kelvra::sunvel::app
