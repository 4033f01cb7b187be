// Where the window natives find the platform and the window backend. The
// natives are plain functions the machine calls, so the program installs
// both once: the platform when the window types are registered, a backend
// when it has windows. Without an installed backend the headless one runs,
// on the same platform.
#pragma once

#include "ventrix/frontend/app/platform.h"
#include "ventrix/frontend/bitmap.h"
#include "ventrix/frontend/windows/window_backend.h"

namespace ventrix::windows {

void setWindowPlatform(app::Platform* platform);
// nullptr goes back to the headless backend.
void setWindowBackend(WindowBackend* backend);

app::Platform& windowPlatform();
WindowBackend& windowBackend();

// `load_resource` of the platform, for bitmaps and sounds.
frontend::ResourceLoader resourceLoader(app::Platform& platform);

}  // namespace ventrix::windows
