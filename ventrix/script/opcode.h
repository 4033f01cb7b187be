// The opcodes of the script machine, generated from opcodes.def, with the
// names the listing printer shows. Used by the compiler, machine and listing.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelvra::ventrix::script {

enum class Opcode : std::int32_t {
#define VX_OPCODE(name, code, operand) name = code,
#include "ventrix/script/opcodes.def"
#undef VX_OPCODE
};

// What an instruction's operand means, so the listing can render it.
enum class OperandKind : std::uint8_t { kNone, kValue, kAddress, kList, kNative, kIndex, kOffset };

inline constexpr int kOpcodeCount = 0
#define VX_OPCODE(name, code, operand) +1
#include "ventrix/script/opcodes.def"
#undef VX_OPCODE
    ;
static_assert(kOpcodeCount == 27, "opcodes.def must list the 27 opcodes 0..26");

struct OpcodeInfo {
    std::string_view name;
    OperandKind operand;
};

// Information on a known opcode, or nullptr for codes outside the set.
const OpcodeInfo* opcodeInfo(std::int32_t code);

}  // namespace kelvra::ventrix::script
