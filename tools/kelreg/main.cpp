// kelreg: the user's way to the suite's registry from a shell: export,
// import, query, set and delete keys and values.
#include <iostream>

#include "common/cli/tool_messages.h"
#include "common/registry/store.h"
#include "tools/kelreg/kelreg_commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "-h" || args[0] == "--help") {
        std::cout << kelvra::tools::kelreg::kUsage;
        return args.empty() ? 2 : 0;
    }
    auto store = kelvra::registry::Store::openDefault();
    if (!store) return kelvra::cli::fail("kelreg", store.error().message);
    return kelvra::tools::kelreg::runKelreg(args, **store, std::cout, std::cerr);
}
