// Where the suite keeps its per-user state (drives, registry): KELVRA_HOME,
// else ${XDG_DATA_HOME:-$HOME/.local/share}/kelvra. Used by the drive map and
// by anything else that stores files for the user.
#pragma once

#include <filesystem>

#include "common/base/result.h"

namespace kelvra::dosdrive {

Result<std::filesystem::path> kelvraHome();

}  // namespace kelvra::dosdrive
