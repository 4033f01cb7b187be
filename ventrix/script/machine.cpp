// The dispatch loop. Hot state (instruction pointer, stack pointer) lives in
// locals and is written back to the machine only when the run ends. Each
// handler ends in its own indirect jump to the next handler (GCC/Clang
// "labels as values"), which predicts far better than one shared switch jump;
// the handlers are exactly the cases of a switch on the opcode.
//
// Number semantics: arithmetic wraps at 32 bits and results are stored
// sign-extended; > and < compare the 32-bit numbers; == and != compare whole
// words, which for numbers is the same and for texts and lists compares the
// pointers. -2147483648 / -1 wraps to -2147483648 (as -(-2147483648) does).
#include "ventrix/script/machine.h"

#include <limits>

namespace kelvra::ventrix::script {
namespace {

inline Value wrap(std::uint32_t bits) { return fromNumber(static_cast<std::int32_t>(bits)); }
inline std::uint32_t bits(Value v) { return static_cast<std::uint32_t>(v); }

inline Value divide(std::int32_t a, std::int32_t b) {
    if (a == std::numeric_limits<std::int32_t>::min() && b == -1) return fromNumber(a);
    return fromNumber(a / b);
}

// Runs in progress on this thread, the outermost included.
thread_local int t_activeRuns = 0;
// Steps left before every run stops. "No limit" is the largest count,
// which no run ever uses up, so a step is one decrement and one test.
constexpr std::uint64_t kNoStepLimit = std::numeric_limits<std::uint64_t>::max();
thread_local std::uint64_t t_stepsLeft = kNoStepLimit;

}  // namespace

void limitSteps(std::int64_t steps) { t_stepsLeft = steps < 0 ? kNoStepLimit : static_cast<std::uint64_t>(steps); }

RunStatus run(const CodeList* list) {
    if (t_stepsLeft == 0) return RunStatus::kOk;
    if (t_activeRuns >= kMaxNestedRuns) return RunStatus::kStackOverflow;
    ++t_activeRuns;
    Machine machine;
    const RunStatus status = machine.run(list);
    --t_activeRuns;
    return status;
}

void stop(Machine* machine) { machine->stop(); }

RunStatus Machine::run(const CodeList* list) {
    if (list == nullptr || list->length == 0) return RunStatus::kOk;
    m_status = RunStatus::kOk;
    m_current = list;
    m_instr_index = 0;
    m_free_slot = kStackWords - 1;
    // The initial return frame: no list, index 0.
    m_stack[m_free_slot--] = 0;
    m_stack[m_free_slot--] = 0;
    m_running = true;
    return execute();
}

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif

RunStatus Machine::execute() {
    // One label per opcode in code order, from the same list as the enum.
    static void* const kHandlers[] = {
#define VX_OPCODE(name, code, operand) &&op_##name,
#include "ventrix/script/opcodes.def"
#undef VX_OPCODE
    };
    static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == kOpcodeCount);

    const Instruction* code = m_current->instructions;
    const Instruction* ip = code;
    // sp points at the next free slot; the stack is empty when sp == top.
    Value* sp = m_stack + m_free_slot;
    Value* const top = m_stack + (kStackWords - 1);
    Value* const bottom = m_stack;
    RunStatus status = RunStatus::kOk;
    // The step budget, shared with nested runs: handed over around natives.
    std::uint64_t steps = t_stepsLeft;

#define VX_DISPATCH() do { std::uint32_t c = static_cast<std::uint32_t>(ip->opcode); \
        if (c >= static_cast<std::uint32_t>(kOpcodeCount)) { goto op_unknown; } goto *kHandlers[c]; } while (0)
#define VX_NEXT() do { ++ip; VX_DISPATCH(); } while (0)
#define VX_FAIL(s) do { status = (s); goto finished; } while (0)
#define VX_STEP() do { if (--steps == 0) goto out_of_steps; } while (0)
#define VX_NEED(n) do { if (top - sp < (n)) VX_FAIL(RunStatus::kStackUnderflow); } while (0)
#define VX_ROOM() do { if (sp < bottom) VX_FAIL(RunStatus::kStackOverflow); } while (0)
#define VX_BINARY(expr) do { VX_NEED(2); Value b = sp[1]; Value a = sp[2]; sp[2] = (expr); ++sp; \
        (void)a; (void)b; VX_NEXT(); } while (0)

    VX_DISPATCH();

op_NOP:
    VX_NEXT();
op_PUSH:
    VX_ROOM();
    *sp-- = ip->operand;
    VX_NEXT();
op_POP:
    VX_NEED(1);
    ++sp;
    VX_NEXT();
op_STORE:
    VX_NEED(1);
    *reinterpret_cast<Value*>(ip->operand) = *++sp;
    VX_NEXT();
op_CALL:
op_ICALL: {
    const CodeList* target = static_cast<Opcode>(ip->opcode) == Opcode::CALL
                                 ? valueList(ip->operand)
                                 : valueList(*reinterpret_cast<const Value*>(ip->operand));
    // An unset (zero) script field behaves like NULL.
    if (target == nullptr || target->length == 0) VX_NEXT();
    VX_STEP();
    VX_ROOM();
    *sp-- = listValue(m_current);
    VX_ROOM();
    *sp-- = static_cast<Value>(ip - code + 1);
    m_current = target;
    code = ip = target->instructions;
    VX_DISPATCH();
}
op_RETURN: {
    VX_NEED(1);
    Value index = *++sp;
    VX_NEED(1);
    const CodeList* list = valueList(*++sp);
    m_current = list;
    if (list == nullptr) goto finished;
    code = list->instructions;
    ip = code + index;
    VX_DISPATCH();
}
op_EXEC: {
    VX_NEED(1);
    Value count = *++sp;
    if (count < 0 || count > kCallRecordValues) VX_FAIL(RunStatus::kUnknownOpcode);
    CallRecord record;
    record.arg_count = static_cast<std::int32_t>(count);
    for (Value i = 0; i < count; ++i) {
        VX_NEED(1);
        record.arg_values[i] = *++sp;
    }
    record.machine = this;
    VX_STEP();
    t_stepsLeft = steps;
    Value result = reinterpret_cast<Native>(ip->operand)(&record);
    steps = t_stepsLeft;
    if (steps == 0) goto out_of_steps;
    VX_ROOM();
    *sp-- = result;
    ++ip;
    if (!m_running) goto finished;
    VX_DISPATCH();
}
op_IPUSH:
    VX_ROOM();
    *sp-- = *reinterpret_cast<const Value*>(ip->operand);
    VX_NEXT();
op_ADD: VX_BINARY(wrap(bits(a) + bits(b)));
op_SUB: VX_BINARY(wrap(bits(a) - bits(b)));
op_MUL: VX_BINARY(wrap(bits(a) * bits(b)));
op_DIV:
    VX_NEED(1);
    if (toNumber(sp[1]) == 0) {
        ++sp;
        VX_FAIL(RunStatus::kDivisionByZero);
    }
    VX_BINARY(divide(toNumber(a), toNumber(b)));
op_NEG:
    VX_NEED(1);
    sp[1] = wrap(0u - bits(sp[1]));
    VX_NEXT();
op_CMPEQ: VX_BINARY(a == b ? 1 : 0);
op_CMPNE: VX_BINARY(a != b ? 1 : 0);
op_CMPGT: VX_BINARY(toNumber(a) > toNumber(b) ? 1 : 0);
op_CMPLT: VX_BINARY(toNumber(a) < toNumber(b) ? 1 : 0);
op_AND: VX_BINARY(a & b);
op_OR: VX_BINARY(a | b);
op_XOR: VX_BINARY(a ^ b);
op_NOT:
    VX_NEED(1);
    sp[1] = sp[1] == 0 ? 1 : 0;
    VX_NEXT();
op_JMPZERO:
    VX_NEED(1);
    if (*++sp != 0) VX_NEXT();
    goto op_JMP;
op_JMP:
    // Absolute targets are never emitted by the compiler; check them.
    if (ip->operand < 0 || ip->operand > m_current->length) VX_FAIL(RunStatus::kUnknownOpcode);
    VX_STEP();
    ip = code + ip->operand;
    VX_DISPATCH();
op_BRAZERO:
    VX_NEED(1);
    if (*++sp == 0) ip += ip->operand;
    VX_NEXT();
op_BRA:
    VX_STEP();
    ip += ip->operand + 1;
    VX_DISPATCH();
op_HALT:
    m_running = false;
    ++ip;
    goto finished;
op_unknown:
    status = RunStatus::kUnknownOpcode;
    goto finished;
out_of_steps:
    steps = 0;
    m_running = false;

#undef VX_BINARY
#undef VX_ROOM
#undef VX_NEED
#undef VX_STEP
#undef VX_FAIL
#undef VX_NEXT
#undef VX_DISPATCH

finished:
    t_stepsLeft = steps;
    m_instr_index = m_current ? static_cast<std::int32_t>(ip - code) : 0;
    m_free_slot = static_cast<std::int32_t>(sp - m_stack);
    m_status = status;
    return status;
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

}  // namespace kelvra::ventrix::script
