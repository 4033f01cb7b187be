// Reading a REGEDIT4 .reg file into the store: [key] sections (created when
// missing), [-key] deletions, "name"="string", @ for the default value,
// dword:, hex: and hex(n): data with line continuations, "name"=- deletions.
// The whole file is checked first and applied in one transaction, so a
// malformed file changes nothing; its error names the line. Used by kelreg.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/base/result.h"
#include "common/registry/store.h"

namespace kelvra::registry {

// text is the file's bytes, Windows-1252.
Status importRegText(Store& store, std::string_view text);
Status importRegFile(Store& store, const std::filesystem::path& file);

}  // namespace kelvra::registry
