// Name and operand tables for the opcodes, in code order.
#include "ventrix/script/opcode.h"

namespace kelvra::ventrix::script {
namespace {

constexpr OpcodeInfo kInfos[] = {
#define VX_OPCODE(name, code, operand) {#name, OperandKind::k##operand},
#include "ventrix/script/opcodes.def"
#undef VX_OPCODE
};

// The table is indexed by code, so the .def lines must be in code order.
constexpr bool codesAreDense() {
    int index = 0;
#define VX_OPCODE(name, code, operand) \
    if (static_cast<int>(Opcode::name) != index++) return false;
#include "ventrix/script/opcodes.def"
#undef VX_OPCODE
    return true;
}
static_assert(codesAreDense(), "opcodes.def lines must be in code order without gaps");

}  // namespace

const OpcodeInfo* opcodeInfo(std::int32_t code) {
    if (code < 0 || code >= kOpcodeCount) return nullptr;
    return &kInfos[code];
}

}  // namespace kelvra::ventrix::script
