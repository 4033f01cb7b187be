// The fuzz targets' check of a property every input must keep: a broken one
// is reported by name and aborts, so the fuzzer records the input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace kelvra::fuzz {

inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace kelvra::fuzz
