// The built-in library: every type, property, routine, method, constant and
// global a script knows without being told, registered once before any
// compile, and the object factory behind declarations. Used by start-up,
// `--check` and the tests that run scripts in-process.
#pragma once

#include "ventrix/frontend/platform/builtin_types.h"
#include "ventrix/frontend/platform/platform.h"
#include "ventrix/script/registry.h"

namespace kelvra::ventrix::frontend::app {

inline constexpr const char* kVersionText = "Ventrix Version 2.19";
inline constexpr const char* kCopyrightText = "Copyright (c) 1997 the Ventrix developers. All rights reserved.";
inline constexpr int kMajorVersion = 2;
inline constexpr int kMinorVersion = 19;

// Registers everything into registry, installs the object factory, and
// makes `platform` the one the natives use.
void registerBuiltinLibrary(script::Registry& registry, platform::Platform& platform);

// The record makers of the library's own declarable types (number, string,
// script, registry, file).
void addOwnRecordMakers(platform::RecordMakers& makers);

}  // namespace kelvra::ventrix::frontend::app
