// qeltool's subcommands: each lives in its own file and registers a row in
// the table that main() dispatches on. A new subcommand adds a file and a row.
#pragma once

#include <string>
#include <vector>

namespace kelvra::tools::qeltool {

// Runs with the words after the subcommand's name; returns the exit status
// (0 success, 1 failure, 2 bad usage) after printing its own messages.
using CommandFunction = int (*)(const std::vector<std::string>& args);

struct Command {
    const char* name;
    const char* usage;
    CommandFunction run;
};

int runRaw(const std::vector<std::string>& args);
int runDemo(const std::vector<std::string>& args);
int runInfo(const std::vector<std::string>& args);
int runVerify(const std::vector<std::string>& args);
int runDecode(const std::vector<std::string>& args);

inline const std::vector<Command>& commands() {
    static const std::vector<Command> kCommands = {
        {"raw",
         "raw --width W --height H --version V --mode M [--quick] [--flags F] [--saturation S] [--masks R,G,B] "
         "[--table FILE] FRAME... --out FILE",
         runRaw},
        {"info", "info FILE", runInfo},
        {"verify", "verify FILE", runVerify},
        {"decode",
         "decode FILE (--out DIR | --raw OUT) [--mode M] [--quick] [--saturation S] [--masks R,G,B]",
         runDecode},
        {"demo", "demo [--frames N] [--width W --height H] [--out DIR]", runDemo},
    };
    return kCommands;
}

// Prints "qeltool <name>: message" to standard error and returns `status`.
int fail(const char* command, const std::string& message, int status = 1);

}  // namespace kelvra::tools::qeltool
