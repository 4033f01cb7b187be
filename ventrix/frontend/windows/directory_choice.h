// `select_dir`'s contract around the "Select Directory" window: the start
// path and prompt it is given, and what a confirmed choice does to the
// `string` object. Used by the `select_dir` native; the backend runs the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ventrix/frontend/platform/records.h"
#include "ventrix/frontend/windows/window_backend.h"

namespace kelvra::ventrix::frontend::windows {

// The longest path the picker hands back is one shorter than this.
inline constexpr std::size_t kMaxChosenPath = 260;

// 1 and the path stored in `target` after a confirmed choice that fits; 0
// with `target` untouched otherwise. A prompt that is the EMPTY string keeps
// the window's own.
std::int32_t selectDirectory(platform::StringRecord& target, const char* prompt, WindowBackend& backend);

}  // namespace kelvra::ventrix::frontend::windows
