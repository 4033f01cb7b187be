// `sunvel --save-frame N OUT.bmp MOVIE`: opens the movie as interactive mode
// does, goes to frame N with the player's own seek and writes the frame
// buffer as a BMP file, without showing a window.
#pragma once

#include <ostream>
#include <string>

#include "sunvel/player/settings_record.h"

namespace sunvel {

// 0 on success; 1 with the player's message on `errors` otherwise.
int saveFrame(const std::string& movie, long long frame, const std::string& outPath, const SettingsRecord& settings,
              std::ostream& errors);

}  // namespace sunvel
