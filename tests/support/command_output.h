// Runs a shell command line and collects what it prints on standard output,
// for the tests that drive the command-line tools as a user would.
#pragma once

#include <cstdio>
#include <string>

namespace kelvra::test {

struct CommandRun {
    int status = -1;  // as pclose reports it; -1 when the shell could not start
    std::string output;
};

inline CommandRun runCommand(const std::string& command) {
    CommandRun result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    result.status = ::pclose(pipe);
    return result;
}

}  // namespace kelvra::test
