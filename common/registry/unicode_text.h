// UTF-8 and UTF-16LE, the two encodings of Unicode text the registry meets:
// the store keeps text as UTF-8; Unicode .reg files and the Windows side
// of a registry (Wine's) hold UTF-16LE. Used by the ANSI conversion, the
// .reg import and the bridge to Wine's registry.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/utf8.h"

namespace kelvra::registry {

using text::appendUtf8;
using text::decodeUtf8;

// Nothing for an odd number of bytes or an unpaired surrogate.
std::optional<std::string> utf16leToUtf8(std::span<const std::uint8_t> bytes);

// Nothing when the text is not valid UTF-8.
std::optional<std::vector<std::uint8_t>> utf8ToUtf16le(std::string_view utf8);

}  // namespace kelvra::registry
