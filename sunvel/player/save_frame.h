// `sunvel --save-frame N OUT.bmp MOVIE`: opens the movie as interactive mode
// does, goes to frame N with the player's own seek and writes the frame
// buffer as a BMP file, without showing a window. With a subtitle file the
// subtitles are on and the band holds the subtitle of that frame.
#pragma once

#include <ostream>
#include <string>

#include "sunvel/player/settings_record.h"

namespace kelvra::sunvel::player {

// 0 on success; 1 with the player's message on `errors` otherwise.
struct SubtitleSource {
    std::string file;      // empty: none (subtitles as the settings say, band blank)
    std::string language;  // empty: the one the editor would open first
};

int saveFrame(const std::string& movie, long long frame, const std::string& outPath, const SettingsRecord& settings,
              std::ostream& errors, const SubtitleSource& subtitles = {});

}  // namespace kelvra::sunvel::player
