// Writing keys of the store as a REGEDIT4 .reg file: the text the user can
// read, keep and import again. Strings are written in Windows-1252; values
// that a quoted string cannot carry exactly go out as hex(n) bytes.
// Used by kelreg and by anything that offers an export to the user.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/base/result.h"
#include "common/registry/key_path.h"
#include "common/registry/store.h"

namespace kelvra::registry {

// The key and everything below it, or both roots whole when key is empty.
Result<std::string> exportRegText(Store& store, const std::optional<FullKeyPath>& key);

// The same text in a file, replaced only when complete.
Status exportRegFile(Store& store, const std::filesystem::path& file, const std::optional<FullKeyPath>& key);

}  // namespace kelvra::registry
