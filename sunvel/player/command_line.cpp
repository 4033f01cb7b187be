// Command-line handling (see command_line.h).
#include "sunvel/player/command_line.h"

#include <algorithm>
#include <cstdlib>

namespace kelvra::sunvel::player {

// Only the first "-noDXSound" and the first "-demo" are found, and each is overwritten with spaces
// of its own length, so the rest of the text keeps its place and the spaces stay in movie. The
// text is cut to 255 characters before the quotes are removed, so the path can end up shorter than
// 255.
CommandLine parseRawCommandLine(std::string text, bool demoDefault) {
    CommandLine cl;
    cl.demo = demoDefault;
    if (const auto at = text.find("-noDXSound"); at != std::string::npos) {
        text.replace(at, 10, std::string(10, ' '));
        cl.noDirectSound = true;
    }
    if (const auto at = text.find("-demo"); at != std::string::npos) {
        text.replace(at, 5, std::string(5, ' '));
        cl.demo = true;
    }
    if (text.size() > 255) text.resize(255);
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    cl.movie = text;
    return cl;
}

CommandLine parseArguments(const std::vector<std::string>& args, bool demoDefault) {
    std::vector<std::string> rest;
    bool interactive = false;
    std::optional<long long> saveFrame;
    std::string savePath, error, subtitleFile, language;
    // Our long options are taken out wherever they stand; every other argument is kept in order
    // for the raw parser.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--interactive") {
            interactive = true;
        } else if (a == "--save-frame") {
            // --save-frame needs two more arguments. An error breaks the loop, so later arguments
            // are neither parsed nor kept.
            if (i + 2 >= args.size()) {
                error = "--save-frame needs a frame number and an output file";
                break;
            }
            char* end = nullptr;
            const long long n = std::strtoll(args[i + 1].c_str(), &end, 10);
            // An empty value or any trailing character is refused: "12" gives 12, but "12x" and ""
            // are errors.
            if (args[i + 1].empty() || *end != '\0') {
                error = "--save-frame: \"" + args[i + 1] + "\" is not a frame number";
                break;
            }
            saveFrame = n;
            savePath = args[i + 2];
            i += 2;
        } else if (a == "--subtitles" || a == "--language") {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                break;
            }
            (a == "--subtitles" ? subtitleFile : language) = args[++i];
        } else {
            rest.push_back(a);
        }
    }
    std::string joined;
    for (const auto& r : rest) {
        if (!joined.empty()) joined += ' ';
        joined += r;
    }
    // --interactive or --save-frame turns off the demo default, but "-demo" in the text still
    // turns it back on.
    CommandLine cl = parseRawCommandLine(joined, demoDefault && !interactive && !saveFrame);
    cl.saveFrame = saveFrame;
    cl.saveFramePath = savePath;
    cl.subtitleFile = subtitleFile;
    cl.language = language;
    // Only the first error found is kept: a malformed option wins over these combination checks.
    if (error.empty() && (!subtitleFile.empty() || !language.empty()) && !saveFrame)
        error = "--subtitles and --language go with --save-frame";
    if (error.empty() && !language.empty() && subtitleFile.empty()) error = "--language needs --subtitles";
    cl.error = error;
    return cl;
}

}  // namespace kelvra::sunvel::player
