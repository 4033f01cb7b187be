// sunvel: the Qel movie player. `sunvel [-demo] [-noDXSound] [--interactive]
// [MOVIE]` or `sunvel --save-frame N OUT.bmp [--subtitles FILE.iff
// [--language CODE]] MOVIE`.
#include <QApplication>
#include <iostream>

#include "common/registry/store.h"
#include "sunvel/app/sunvel_app.h"
#include "sunvel/player/command_line.h"
#include "sunvel/player/preferences.h"
#include "sunvel/player/save_frame.h"

#ifndef SUNVEL_DEMO_DEFAULT
// When the build does not define it, demo mode is the default. Its truth value is what
// parseArguments receives as its second argument.
#define SUNVEL_DEMO_DEFAULT 1
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const kelvra::sunvel::player::CommandLine cl = kelvra::sunvel::player::parseArguments(args, SUNVEL_DEMO_DEFAULT != 0);
    // A parse error is reported and the program exits with status 2 before any Qt object is made.
    if (!cl.error.empty()) {
        std::cerr << "sunvel: " << cl.error << "\n";
        return 2;
    }
    // Saving a frame runs without a QApplication. Settings come from the default registry store
    // when it opens; otherwise a default-constructed record is used. Bad registry values are
    // reported on stderr.
    if (cl.saveFrame) {
        kelvra::sunvel::player::SettingsRecord record;
        if (auto store = kelvra::registry::Store::openDefault()) {
            kelvra::sunvel::player::Preferences preferences(**store, [] { std::cerr << "Bad registry value!\n"; });
            record = preferences.startupSettings();
        }
        return kelvra::sunvel::player::saveFrame(cl.movie, *cl.saveFrame, cl.saveFramePath, record, std::cerr,
                                 {cl.subtitleFile, cl.language});
    }
    // The QApplication exists only on the interactive path, and runSunvel's result becomes the
    // exit status.
    QApplication app(argc, argv);
    return kelvra::sunvel::app::runSunvel(cl);
}
