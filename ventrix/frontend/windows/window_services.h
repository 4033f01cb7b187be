// What the window natives take from the platform the window types were
// registered with: its window backend, and its `load_resource` for bitmaps
// and sounds.
#pragma once

#include "ventrix/frontend/bitmap.h"
#include "ventrix/frontend/platform/platform.h"
#include "ventrix/frontend/windows/window_backend.h"

namespace kelvra::ventrix::frontend::windows {

inline platform::Platform& windowPlatform() { return platform::currentPlatform(); }
inline WindowBackend& windowBackend() { return platform::currentPlatform().windowBackend(); }

// `load_resource` of the platform, for bitmaps and sounds.
frontend::ResourceLoader resourceLoader(platform::Platform& platform);

}  // namespace kelvra::ventrix::frontend::windows
