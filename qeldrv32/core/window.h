// The window-advance rule for banked output: what the writers do with an
// output address that reaches a 64 KB boundary when the host set no hook.
// Addresses in the first megabyte wrap back to the start of their 64 KB
// window; flat memory above it passes through unchanged.
#pragma once

#include <cstdint>

#include "qeldrv32/qeldrv32.h"

namespace kelvra::qeldrv32::core {

inline constexpr std::uintptr_t kWindowSize = 0x10000;
inline constexpr std::uintptr_t kBankedLimit = 0x100000;

inline std::uintptr_t defaultWindowAdvance(std::uintptr_t address) {
    return address <= kBankedLimit ? address - kWindowSize : address;
}

inline std::uintptr_t advanceWindow(QelWindowHook hook, std::uintptr_t address) {
    return hook ? hook(address) : defaultWindowAdvance(address);
}

}  // namespace kelvra::qeldrv32::core
