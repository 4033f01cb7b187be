// What a native receives when the machine's EXEC calls it, and the shape of
// a native. Every routine and method of the built-in library is a Native.
#pragma once

#include <cstdint>

#include "ventrix/script/value.h"

namespace kelvra::ventrix::script {

class Machine;

// At most 16 arguments, plus the instance in element 0 for a method.
inline constexpr int kCallRecordValues = 17;

struct CallRecord {
    std::int32_t arg_count;
    Value arg_values[kCallRecordValues];
    Machine* machine;
};

// A native returns one value, read by the caller's code according to the
// result kind registered for it.
using Native = Value (*)(CallRecord* record);

}  // namespace kelvra::ventrix::script
