// arcbuild: builds, lists, extracts and verifies archive tree files.
#include <iostream>

#include "tools/arcbuild/commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return kelvra::tools::arcbuild::runArcbuild(args, std::cout, std::cerr);
}
