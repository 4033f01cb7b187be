// What the dialog's methods do around the window itself: linking buttons and
// texts into a dialog, and `display`'s order of startup script, window,
// result, expired script or button action, artwork failures and shutdown
// script. Used by the dialog natives; tests drive it through scripts.
#pragma once

#include <cstdint>
#include <span>

#include "ventrix/frontend/platform/platform.h"
#include "ventrix/frontend/windows/records.h"
#include "ventrix/frontend/windows/window_backend.h"
#include "ventrix/script/machine.h"

namespace kelvra::ventrix::frontend::windows {

inline constexpr std::int32_t kDisplayError = -1;

// Appends each object not yet in any dialog's list, in order, with the next
// id. Nothing while the dialog is open. An object already in a list keeps
// its place and id: linking it again would make a list loop.
void addButtons(DialogRecord& dialog, std::span<ButtonRecord* const> buttons);
void addTexts(DialogRecord& dialog, std::span<TextRecord* const> texts);

// Runs the dialog; `caller` is the machine whose run is stopped when the
// artwork is missing. -1 at once for a dialog that is already open.
std::int32_t displayDialog(DialogRecord& dialog, std::int32_t stayOpen, script::Machine* caller,
                           platform::Platform& platform, WindowBackend& backend);

}  // namespace kelvra::ventrix::frontend::windows
