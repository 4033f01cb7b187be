// Sunvel's command line: the movie path with "-noDXSound" and "-demo" found
// anywhere in it (and blanked out), plus our own --interactive and
// --save-frame N OUT.bmp with --subtitles FILE.iff and --language CODE.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvra::sunvel::player {

struct CommandLine {
    bool demo = true;          // the build's default; --interactive clears it
    bool noDirectSound = false;
    std::string movie;         // at most 255 characters, quotes removed
    std::optional<long long> saveFrame;
    std::string saveFramePath;
    std::string subtitleFile;  // --subtitles FILE.iff, for --save-frame
    std::string language;      // --language CODE: that file's language to show
    std::string error;         // set when our own options are malformed
};

// The raw text after the program name, handled as the original does.
CommandLine parseRawCommandLine(std::string text, bool demoDefault);
// argv form: our long options first, the rest joined with spaces as the
// original's single command-line string.
CommandLine parseArguments(const std::vector<std::string>& args, bool demoDefault);

}  // namespace kelvra::sunvel::player
