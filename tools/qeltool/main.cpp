// qeltool: decode and inspect Qel video from the command line. Dispatches to
// the subcommand named by the first argument.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/cli/tool_messages.h"
#include "tools/qeltool/commands.h"

namespace kelvra::tools::qeltool {

int fail(const char* command, const std::string& message, int status) {
    return kelvra::cli::fail(std::string("qeltool ") + command, message, status);
}

}  // namespace kelvra::tools::qeltool

namespace {

void printUsage(std::FILE* to) {
    std::fprintf(to, "usage:\n");
    for (const auto& c : kelvra::tools::qeltool::commands()) std::fprintf(to, "  qeltool %s\n", c.usage);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        printUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const auto& c : kelvra::tools::qeltool::commands()) {
        if (std::strcmp(argv[1], c.name) == 0) return c.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "qeltool: unknown command '%s'\n", argv[1]);
    printUsage(stderr);
    return 2;
}
