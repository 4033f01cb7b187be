// Machine cases: statuses and limits, natives and their call records,
// nested runs, stop, arithmetic semantics and evaluation order.
#include <gtest/gtest.h>

#include <limits>

#include "tests/ventrix/script/script_fixture.h"

namespace kelvra::ventrix::script::test {
namespace {

struct RunCase {
    const char* name;
    const char* script;  // runs after "object counter n, m; object panel p;"
    RunStatus status;
    std::int64_t n;  // n.value afterwards
};

class MachineRun : public ::testing::TestWithParam<RunCase> {};

// Every row starts with n.value at 0. LoopRunsThreeTimes counts 0 to 3, and NotOfComparison stores
// 4 only because 0 is not 1.
TEST_P(MachineRun, StatusAndResult) {
    ScriptFixture fx;
    std::string script = "object counter n, m; object panel p;\n";
    script += GetParam().script;
    EXPECT_EQ(fx.compileAndRun(script), GetParam().status);
    EXPECT_EQ(fx.field("n", "value"), GetParam().n);
}

// These are 32-bit limits, widened so they compare directly with field(), which the rows expect to
// show 32-bit wraparound.
constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

// In DivisionByZeroEndsRun, n stays 5 because the run stops before the quotient is stored. In
// MultiplicationWraps, 65536 × 65536 is 2^32, which wraps to 0, leaving 65536 × 3 = 196608. In
// BitwiseOperators, the operators go left to right at one level: 12&10=8, 8|1=9, 9^3=10. Two "a"
// literals are separate texts and compare unequal, while $EMPTY gives the same text both times.
const RunCase kRunCases[] = {
    {"LoopRunsThreeTimes", "while (n.value < 3) { n.value = n.value + 1; }", RunStatus::kOk, 3},
    {"DivisionTruncates", "n.value = 7 / 2;", RunStatus::kOk, 3},
    {"NegativeDivisionTruncatesTowardZero", "n.value = -7 / 2;", RunStatus::kOk, -3},
    {"DivisionByNegative", "n.value = 7 / -2;", RunStatus::kOk, -3},
    {"DivisionByZeroEndsRun", "n.value = 5; n.value = 7 / 0; n.value = 9;", RunStatus::kDivisionByZero, 5},
    {"MinDividedByMinusOneWraps", "n.value = #MIN / -1;", RunStatus::kOk, kMin},
    {"AdditionWraps", "n.value = #MAX + 1;", RunStatus::kOk, kMin},
    {"MultiplicationWraps", "n.value = 65536 * 65536 + 65536 * 3;", RunStatus::kOk, 196608},
    {"NegationOfMinWraps", "n.value = -#MIN;", RunStatus::kOk, kMin},
    {"SubtractionWraps", "n.value = #MIN - 1;", RunStatus::kOk, kMax},
    {"ComparisonIsSigned", "if (#MIN < 1) { n.value = 1; }", RunStatus::kOk, 1},
    {"BitwiseOperators", "n.value = 12 & 10 | 1 ^ 3;", RunStatus::kOk, 10},
    {"NotOfComparison", "if (!(n.value == 1)) { n.value = 4; }", RunStatus::kOk, 4},
    {"ElseBranch", "if (n.value == 1) { n.value = 2; } else { n.value = 3; }", RunStatus::kOk, 3},
    {"ExitStopsAtOnce", "n.value = 1; exit(); n.value = 2;", RunStatus::kOk, 1},
    {"ExitInsideScriptCallEndsWholeRun", "define S { n.value = 1; exit(); n.value = 2; }; %S(); n.value = 3;",
     RunStatus::kOk, 1},
    {"NullScriptCallDoesNothing", "p.startup(); %NULL(); n.value = 6;", RunStatus::kOk, 6},
    {"ScriptPropertyReadWhenCalled",
     "p.startup = { n.value = n.value + 1; }; p.startup(); p.startup = { n.value = n.value + 10; }; p.startup();",
     RunStatus::kOk, 11},
    // 62 frames plus the body's two temporaries fill the stack; nothing after the call runs.
    {"SelfCallWithTemporariesOverflows",
     "p.startup = { n.value = n.value + 1; p.startup(); }; p.startup(); n.value = 1000;", RunStatus::kStackOverflow,
     62},
    {"TextsCompareByIdentity", "p.caption = \"a\"; if (p.caption == \"a\") { n.value = 1; } else { n.value = 2; }",
     RunStatus::kOk, 2},
    {"SameTextCompareEqual", "p.caption = $EMPTY; if (p.caption == $EMPTY) { n.value = 1; }", RunStatus::kOk, 1},
};

INSTANTIATE_TEST_SUITE_P(Script, MachineRun, ::testing::ValuesIn(kRunCases), caseName<RunCase>);

class MachineTest : public ::testing::Test {
protected:
    ScriptFixture fx;
};

// n.value is 0, so the left side is false, yet two() still runs. && evaluates both operands every
// time.
TEST_F(MachineTest, NoShortCircuit) {
    ASSERT_EQ(fx.compileAndRun("object counter n; if (n.value == 1 && two() == 2) { n.value = 5; }"), RunStatus::kOk);
    EXPECT_EQ(nativeLog().names, std::vector<std::string>{"two"});
    EXPECT_EQ(fx.field("n", "value"), 0);
}

// two() runs before mixed because arguments are evaluated last to first, yet the call record holds
// them in source order.
TEST_F(MachineTest, RoutineGetsArgumentsInSourceOrder) {
    ASSERT_EQ(fx.compileAndRun("mixed(1, \"s\", two());"), RunStatus::kOk);
    ASSERT_EQ(nativeLog().names, (std::vector<std::string>{"two", "mixed"}));
    const CallRecord& record = nativeLog().calls[1];
    EXPECT_EQ(record.arg_count, 3);
    EXPECT_EQ(record.arg_values[0], 1);
    EXPECT_STREQ(valueText(record.arg_values[1]), "s");
    EXPECT_EQ(record.arg_values[2], 2);
}

// Sixteen arguments plus the instance fill all 17 value places; place 0 holds the instance.
TEST_F(MachineTest, MethodGetsInstanceFirstAndAll17Values) {
    ASSERT_EQ(fx.compileAndRun("object panel p; p:record(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16);"),
              RunStatus::kOk)
        << fx.log.text();
    // This compile must fail. The call count below stays at 1, which shows that a failed compile
    // runs no native.
    ASSERT_FALSE(fx.compile("object panel q; q:show(4, 5);"));
    ASSERT_EQ(nativeLog().calls.size(), 1u);
    const CallRecord& record = nativeLog().calls[0];
    EXPECT_EQ(record.arg_count, 17);
    EXPECT_EQ(record.arg_values[0], reinterpret_cast<Value>(fx.registry.findObject("p")->instance));
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(record.arg_values[i], i);
}

TEST_F(MachineTest, MethodWithTwoArgumentsCountsInstance) {
    // The signature requires exactly a number and a string. Counting the instance, the native sees
    // three values, with the arguments starting at place 1.
    fx.registry.register_method(kPanelType, "pair", [](CallRecord* record) -> Value {
        nativeLog().calls.push_back(*record);
        return 0;
    }, ValueKind::none, make_signature(0, 2, {kindCode(ValueKind::number), kindCode(ValueKind::string), kRestNone}));
    ASSERT_EQ(fx.compileAndRun("object panel p; p:pair(8, \"t\");"), RunStatus::kOk);
    ASSERT_EQ(nativeLog().calls.size(), 1u);
    EXPECT_EQ(nativeLog().calls[0].arg_count, 3);
    EXPECT_EQ(nativeLog().calls[0].arg_values[1], 8);
    EXPECT_STREQ(valueText(nativeLog().calls[0].arg_values[2]), "t");
}

TEST_F(MachineTest, NestedRunEndsOnlyItsOwnRun) {
    // The nested script exits; the outer script carries on after runs() returns.
    ASSERT_EQ(fx.compileAndRun("object counter n; runs({ n.value = 1; exit(); n.value = 2; }); n.value = n.value + 10;"),
              RunStatus::kOk);
    // The nested run stopped before storing 2, so the outer run adds 10 to 1.
    EXPECT_EQ(fx.field("n", "value"), 11);
}

TEST_F(MachineTest, NestedRunErrorDoesNotEndOuterRun) {
    // The division by zero ends only the nested run; runs() returns and the outer script goes on
    // to store 3.
    ASSERT_EQ(fx.compileAndRun("object counter n; runs({ n.value = 1 / 0; }); n.value = 3;"), RunStatus::kOk);
    EXPECT_EQ(fx.field("n", "value"), 3);
}

TEST_F(MachineTest, SelfCallHolds63FramesThenOverflows) {
    CompileResult result = fx.compile("object panel p; p.startup = { p.startup(); }; p.startup();");
    ASSERT_TRUE(result);
    // The run uses its own Machine so that its stack can be inspected after the overflow.
    Machine machine;
    EXPECT_EQ(machine.run(result.list), RunStatus::kStackOverflow);
    // Initial frame + 63 pending calls = all 128 words.
    EXPECT_EQ(machine.free_slot(), -1);
}

TEST_F(MachineTest, EmptyListReturnsAtOnce) {
    // Both an empty script and a null list return kOk without executing anything.
    EXPECT_EQ(run(nullScript()), RunStatus::kOk);
    EXPECT_EQ(run(nullptr), RunStatus::kOk);
}

// Rows hold raw instructions that bypass the compiler; the CodeArena keeps the built list alive
// while it runs.
struct CodeCase {
    const char* name;
    std::vector<Instruction> code;
    RunStatus status;
};

class MachineCode : public ::testing::TestWithParam<CodeCase> {};

constexpr std::int32_t op(Opcode o) { return static_cast<std::int32_t>(o); }

TEST_P(MachineCode, Status) {
    CodeArena arena;
    const CodeList* list = arena.makeList(GetParam().code);
    EXPECT_EQ(run(list), GetParam().status);
}

// The first two POPs in PopOfEmptyStack succeed because they take the initial frame's two words;
// the third underflows. AddWithOneValue removes those two words first, so ADD finds only one
// value. JMPZERO 3 and JMP 5 are absolute indexes that step over the 99 opcodes, unlike the
// relative BRA offsets of compiled code. Running past the last instruction, or jumping outside the
// list, reports kUnknownOpcode. An EXEC count of 18 is more than the 17 places in a call record.
const CodeCase kCodeCases[] = {
    {"UnknownOpcode", {{99, 0}, {op(Opcode::RETURN), 0}}, RunStatus::kUnknownOpcode},
    {"NegativeOpcode", {{-5, 0}}, RunStatus::kUnknownOpcode},
    {"RunningOffTheEnd", {{op(Opcode::NOP), 0}}, RunStatus::kUnknownOpcode},
    {"PopOfEmptyStack", {{op(Opcode::POP), 0}, {op(Opcode::POP), 0}, {op(Opcode::POP), 0}},
     RunStatus::kStackUnderflow},
    {"AddWithOneValue", {{op(Opcode::POP), 0}, {op(Opcode::POP), 0}, {op(Opcode::PUSH), 1}, {op(Opcode::ADD), 0}},
     RunStatus::kStackUnderflow},
    {"HaltStops", {{op(Opcode::HALT), 0}, {99, 0}}, RunStatus::kOk},
    {"JumpAndJumpIfZero",
     {{op(Opcode::PUSH), 0}, {op(Opcode::JMPZERO), 3}, {99, 0}, {op(Opcode::JMP), 5}, {99, 0}, {op(Opcode::RETURN), 0}},
     RunStatus::kOk},
    {"JumpOutsideList", {{op(Opcode::JMP), 7}}, RunStatus::kUnknownOpcode},
    {"ExecWithTooManyValues", {{op(Opcode::PUSH), 18}, {op(Opcode::EXEC), 0}}, RunStatus::kUnknownOpcode},
    {"ExecWithMissingValues", {{op(Opcode::POP), 0}, {op(Opcode::POP), 0}, {op(Opcode::PUSH), 3},
                               {op(Opcode::EXEC), 0}},
     RunStatus::kStackUnderflow},
};

INSTANTIATE_TEST_SUITE_P(Script, MachineCode, ::testing::ValuesIn(kCodeCases), caseName<CodeCase>);

TEST(MachineCalls, UnsetScriptFieldActsAsNull) {
    Value field = 0;
    CodeArena arena;
    // The ICALL operand is the address of a field holding a script. A zero field behaves like a
    // null script, so execution continues with the balanced PUSH and POP.
    std::vector<Instruction> code = {{op(Opcode::ICALL), reinterpret_cast<Value>(&field)},
                                     {op(Opcode::PUSH), 4},
                                     {op(Opcode::POP), 0},
                                     {op(Opcode::RETURN), 0}};
    EXPECT_EQ(run(arena.makeList(code)), RunStatus::kOk);
}

// 128 stack words minus the initial frame's 2 leave 126. The 126 pushes fit, and one more
// overflows before HALT.
TEST(MachineStack, HoldsExactly126ValuesAfterInitialFrame) {
    CodeArena arena;
    std::vector<Instruction> code(126, Instruction{op(Opcode::PUSH), 1});
    code.push_back(Instruction{op(Opcode::HALT), 0});
    EXPECT_EQ(run(arena.makeList(code)), RunStatus::kOk);
    code.back() = Instruction{op(Opcode::PUSH), 1};
    code.push_back(Instruction{op(Opcode::HALT), 0});
    EXPECT_EQ(run(arena.makeList(code)), RunStatus::kStackOverflow);
}

}  // namespace
}  // namespace kelvra::ventrix::script::test
