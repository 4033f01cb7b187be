// AVIs that are not Qel movies play through Qt Multimedia's player (video
// only). That library and its sound stack are loaded from a plugin beside
// the executable when the first such movie plays, so a run that shows none
// never maps them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QImage>

namespace kelvra::ventrix::frontend::qt {

class ForeignMovie {
public:
    virtual ~ForeignMovie() = default;

    // Called on the GUI thread while the player runs.
    std::function<void(const QImage&)> onFrame;
    std::function<void()> onEnded;
    std::function<void()> onFailed;

    virtual void play() = 0;
    virtual void stop() = 0;
};

// Null when the plugin is missing; `why` then says so.
std::unique_ptr<ForeignMovie> openForeignMovie(const std::string& hostPath, std::string& why);

}  // namespace kelvra::ventrix::frontend::qt

// The plugin's one entry; the caller owns the result.
extern "C" kelvra::ventrix::frontend::qt::ForeignMovie* ventrix_open_foreign_movie(const char* hostPath);
