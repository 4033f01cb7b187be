// dcl_encode: implodes data into a PKWARE DCL stream that dcl_decode reads back.
// Used by the arcbuild tool to store members with the DCL method.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/base/result.h"

namespace kelvra::ventrix::comprsn {

enum class DclLiteralMode { Binary, Ascii };

struct DclEncodeOptions {
    DclLiteralMode mode = DclLiteralMode::Binary;
    unsigned int dictionarySize = 4096;  // 1024, 2048 or 4096
};

kelvra::Result<std::vector<std::uint8_t>> dcl_encode(std::span<const std::uint8_t> data,
                                                    const DclEncodeOptions& options = {});

}  // namespace kelvra::ventrix::comprsn
