// kelreg's commands over an open registry store: export, import, query, set
// and delete, with their usage text. main() opens the user's store and
// calls runKelreg; tests call it on a store of their own.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/registry/store.h"

namespace kelvra::tools::kelreg {

// args without the program name. Exit status: 0 done, 1 failed, 2 usage.
int runKelreg(const std::vector<std::string>& args, registry::Store& store, std::ostream& out, std::ostream& err);

extern const char* const kUsage;

}  // namespace kelvra::tools::kelreg
