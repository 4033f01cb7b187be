// The player's string table (see player_strings.h).
#include "sunvel/player/player_strings.h"

namespace kelvra::sunvel::player {

// Maps an id to a fixed literal through a switch. Ids with no case, such as 12 to 15 or 17 to 24,
// return null, so callers must check before using the text.
const char* loadString(int id) {
    switch (id) {
    case 1: return "Qel Movie Player";
    case 2: return "Movie or sound files (*.avi,*.wav)|*.avi;*.wav|";
    case 3: return "Bad registry value!";
    // Strings 4, 8 and 11 are printf-style templates: the caller supplies the %s path or the %d
    // numbers.
    case 4: return "%s is not a valid WAV of Qel AVI file!";
    case 5: return "Could not create a decompressor.";
    case 6: return "Dib allocation failed.";
    case 7: return "Sunvel Movie Player init() failed.";
    case 8: return "branch %d";
    case 9: return "WAV: <none>                            ";
    case 10: return "Sound files (*.wav)|*.wav|";
    case 11: return "Branch %d has %d frames.";
    case 16: return "Subtitle files (*.iff)|*.iff||";
    case 25: return "SubRip files (*.srt)|*.srt||";
    default: return nullptr;
    }
}

}  // namespace kelvra::sunvel::player
