// How kelreg shows values on the terminal and reads them from its command
// line: type names (REG_SZ, REG_DWORD, REG_BINARY or a number), numbers in
// decimal or 0x hex, bytes as hex pairs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/base/result.h"
#include "common/registry/reg_types.h"

namespace kelvra::tools::kelreg {

std::string typeName(std::uint32_t type);
std::string formatData(const registry::ValueData& value);

// "REG_SZ", "reg_dword", "REG_BINARY", or a type number (decimal or 0x hex).
std::optional<std::uint32_t> parseTypeName(std::string_view text);
// The value's bytes as the type wants them: text gets its NUL, a DWORD
// takes a 32-bit number, everything else hex bytes ("01,ff", "01 ff", "01ff").
Result<registry::ValueData> parseData(std::uint32_t type, std::string_view text);

}  // namespace kelvra::tools::kelreg
