// iffsub: converts subtitle files (.iff) to and from SubRip for translators.
#include <iostream>

#include "tools/iffsub/iffsub_commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return kelvra::tools::iffsub::runIffsub(args, std::cout, std::cerr);
}
