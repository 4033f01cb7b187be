// The text encodings a .reg file comes in: REGEDIT4 files are Windows-1252;
// "Windows Registry Editor Version 5.00" files, as today's regedit and
// Wine's write them, are UTF-16LE with a byte-order mark (UTF-8 with one is
// read too). Used by the .reg parser.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace kelvra::registry {

inline constexpr std::string_view kRegedit4Header = "REGEDIT4";
inline constexpr std::string_view kRegedit5Header = "Windows Registry Editor Version 5.00";

// The file's text as UTF-8, by its byte-order mark; an error for UTF-16
// that does not decode.
Result<std::string> decodeRegFileText(std::string_view bytes);

// True for the value types whose data a version 5 file writes as UTF-16LE
// (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ).
bool isUnicodeTextType(std::uint32_t type);

// A version 5 file's hex(n) data of a text type in the store's UTF-8; the
// bytes unchanged when they are not well-formed UTF-16LE.
std::vector<std::uint8_t> unicodeTextDataToStore(std::vector<std::uint8_t> bytes);

}  // namespace kelvra::registry
