// The parsed form of a REGEDIT4 file: the changes it asks for, in order,
// each with the line it came from. Only the .reg import uses it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"
#include "common/registry/key_path.h"
#include "common/registry/reg_types.h"

namespace kelvra::registry {

struct RegChange {
    enum class Kind { kOpenKey, kDeleteKey, kSetValue, kDeleteValue };
    Kind kind = Kind::kOpenKey;
    int line = 0;
    FullKeyPath key;        // kOpenKey, kDeleteKey
    std::string name;       // kSetValue, kDeleteValue: UTF-8, "" is the default value
    ValueData value;        // kSetValue
};

// text is Windows-1252; names and strings come out as UTF-8. An error reads
// "line N: what is wrong".
Result<std::vector<RegChange>> parseRegText(std::string_view text);

}  // namespace kelvra::registry
