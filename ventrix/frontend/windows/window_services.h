// What the window natives take from the platform the window types were
// registered with: its window backend, and its `load_resource` for bitmaps
// and sounds.
#pragma once

#include "ventrix/frontend/bitmap.h"
#include "ventrix/frontend/platform/platform.h"
#include "ventrix/frontend/windows/window_backend.h"

namespace ventrix::windows {

inline app::Platform& windowPlatform() { return app::currentPlatform(); }
inline WindowBackend& windowBackend() { return app::currentPlatform().windowBackend(); }

// `load_resource` of the platform, for bitmaps and sounds.
frontend::ResourceLoader resourceLoader(app::Platform& platform);

}  // namespace ventrix::windows
