// A small catalogue of types, objects, routines, methods and constants for
// the script fuzzers, so compiles reach object declarations, property
// references, calls and their checks.
#pragma once

#include "ventrix/script/registry.h"

namespace kelvra::ventrix::script::fuzz {

void registerFuzzCatalogue(Registry& registry);

// Inputs longer than this are skipped: a longer single token is the
// scanner's documented fatal case, which ends the process on purpose.
inline constexpr std::size_t kMaxFuzzText = 16000;

}  // namespace kelvra::ventrix::script::fuzz
