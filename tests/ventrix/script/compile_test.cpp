// Compile cases: listings of what compiles, the exact diagnostic lines of
// what does not, and the compile-time effects of declarations.
#include <gtest/gtest.h>

#include "tests/ventrix/script/script_fixture.h"
#include "ventrix/script/listing.h"

namespace kelvra::ventrix::script::test {
namespace {

struct ListingCase {
    const char* name;
    const char* script;
    const char* listing;
};

class CompileListing : public ::testing::TestWithParam<ListingCase> {};

// A case passes only if the compile succeeds, the listing matches exactly and the log is empty, so
// a script that compiles with a warning cannot go in this table. Such cases belong in
// kDiagnostics, where UnterminatedLiteralWarnsOnNextLine succeeds and logs a warning.
TEST_P(CompileListing, ProducesListing) {
    ScriptFixture fx;
    CompileResult result = fx.compile(GetParam().script);
    // Streaming the log prints the compile's diagnostics when the assertion fails. ASSERT returns
    // at once, so listingOf is never reached on a failed result.
    ASSERT_TRUE(result) << fx.log.text();
    EXPECT_EQ(fx.listingOf(result), GetParam().listing);
    EXPECT_EQ(fx.log.text(), "");
}

// Branch operands count from the instruction after the branch. In IfElseBranches, BRAZERO 3 at
// index 3 lands on 4+3=7, the else branch, and BRA 2 at 6 lands on 9, RETURN. In the while case,
// BRA -9 at 8 goes back to 9-9=0, the condition. A routine call pushes its arguments last to
// first, then their count, then EXEC; a POP drops the result when the call stands as a statement.
// A method pushes the instance after its arguments and counts it, so p:show(5) pushes 2.
// NumberLiteralForms expects 99999999999 as 1215752191, which is 99999999999 minus 23 × 2^32.
const ListingCase kListings[] = {
    {"RoutineWithoutArguments", "exit();", "0 PUSH 0\n1 EXEC exit\n2 POP\n3 RETURN\n"},
    {"IfElseBranches",
     "object panel p; object counter n; if (n.value > 1) { p.width = 2; } else { p.width = 3; }",
     "0 IPUSH n.value\n1 PUSH 1\n2 CMPGT\n3 BRAZERO 3\n4 PUSH 2\n5 STORE p.width\n6 BRA 2\n"
     "7 PUSH 3\n8 STORE p.width\n9 RETURN\n"},
    {"IfWithoutElse", "object counter n; if (n.value == 1) { n.value = 2; }",
     "0 IPUSH n.value\n1 PUSH 1\n2 CMPEQ\n3 BRAZERO 2\n4 PUSH 2\n5 STORE n.value\n6 RETURN\n"},
    {"WhileLeadsBackToCondition", "object counter n; while (n.value < 10) { n.value = n.value + 1; }",
     "0 IPUSH n.value\n1 PUSH 10\n2 CMPLT\n3 BRAZERO 5\n4 IPUSH n.value\n5 PUSH 1\n6 ADD\n"
     "7 STORE n.value\n8 BRA -9\n9 RETURN\n"},
    {"ArgumentsEvaluatedLastToFirst", "mixed(1, \"s\", two());",
     "0 PUSH 0\n1 EXEC two\n2 PUSH \"s\"\n3 PUSH 1\n4 PUSH 3\n5 EXEC mixed\n6 POP\n7 RETURN\n"},
    {"MethodPushesInstanceThenCountPlusOne", "object panel p; p:show(5);",
     "0 PUSH 5\n1 PUSH p\n2 PUSH 2\n3 EXEC panel:show\n4 POP\n5 RETURN\n"},
    {"ScriptConstantCall", "define S { exit(); }; %S();",
     "0 CALL %S <list 1>\n1 RETURN\nlist 1:\n0 PUSH 0\n1 EXEC exit\n2 POP\n3 RETURN\n"},
    {"ScriptLiteralAndPropertyCall", "object panel p; p.startup = { nothing(); }; p.startup();",
     "0 PUSH <list 1>\n1 STORE p.startup\n2 ICALL p.startup\n3 RETURN\n"
     "list 1:\n0 PUSH 0\n1 EXEC nothing\n2 POP\n3 RETURN\n"},
    {"NumberConstantBeforeAndAfterDefinition", "object counter n; n.value = #X; define X 5; n.value = #X;",
     "0 PUSH 0\n1 STORE n.value\n2 PUSH 5\n3 STORE n.value\n4 RETURN\n"},
    {"MultiplicationBindsTighterThanAddition", "object counter n; n.value = 1 + 2 * 3 - -4;",
     "0 PUSH 1\n1 PUSH 2\n2 PUSH 3\n3 MUL\n4 ADD\n5 PUSH 4\n6 NEG\n7 SUB\n8 STORE n.value\n9 RETURN\n"},
    {"BitwiseLooserThanAddition", "object counter n; n.value = 1 + 2 & 3 ^ 4 * 5;",
     "0 PUSH 1\n1 PUSH 2\n2 ADD\n3 PUSH 3\n4 AND\n5 PUSH 4\n6 PUSH 5\n7 MUL\n8 XOR\n9 STORE n.value\n10 RETURN\n"},
    {"ComparisonOfBitwiseExpressions", "object counter n; if (n.value + 1 == 2 & 3) { exit(); }",
     "0 IPUSH n.value\n1 PUSH 1\n2 ADD\n3 PUSH 2\n4 PUSH 3\n5 AND\n6 CMPEQ\n7 BRAZERO 3\n"
     "8 PUSH 0\n9 EXEC exit\n10 POP\n11 RETURN\n"},
    {"AndOrShareOneLevelLeftToRight",
     "object counter n; if (n.value == 1 && n.value == 2 || n.value == 3 && n.value == 4) { exit(); }",
     "0 IPUSH n.value\n1 PUSH 1\n2 CMPEQ\n3 IPUSH n.value\n4 PUSH 2\n5 CMPEQ\n6 AND\n"
     "7 IPUSH n.value\n8 PUSH 3\n9 CMPEQ\n10 OR\n11 IPUSH n.value\n12 PUSH 4\n13 CMPEQ\n14 AND\n"
     "15 BRAZERO 3\n16 PUSH 0\n17 EXEC exit\n18 POP\n19 RETURN\n"},
    {"NotAppliesToWholeComparison", "object counter n; if (! n.value == 1 && ! (n.value < 2)) { exit(); }",
     "0 IPUSH n.value\n1 PUSH 1\n2 CMPEQ\n3 NOT\n4 IPUSH n.value\n5 PUSH 2\n6 CMPLT\n7 NOT\n8 AND\n"
     "9 BRAZERO 3\n10 PUSH 0\n11 EXEC exit\n12 POP\n13 RETURN\n"},
    {"StringConstantAndObjectArgument", "object knob k; define T \"hi\"; strs($T, \"x\"); takes_knob(k);",
     "0 PUSH \"x\"\n1 PUSH \"hi\"\n2 PUSH 2\n3 EXEC strs\n4 POP\n5 PUSH k\n6 PUSH 1\n7 EXEC takes_knob\n"
     "8 POP\n9 RETURN\n"},
    {"KeywordsInAnyCase", "OBJECT counter n; WHILE (n.value < 1) { n.value = 1; } If (n.value == 1) { exit(); } ElSe { exit(); }",
     "0 IPUSH n.value\n1 PUSH 1\n2 CMPLT\n3 BRAZERO 3\n4 PUSH 1\n5 STORE n.value\n6 BRA -7\n"
     "7 IPUSH n.value\n8 PUSH 1\n9 CMPEQ\n10 BRAZERO 4\n11 PUSH 0\n12 EXEC exit\n13 POP\n14 BRA 3\n"
     "15 PUSH 0\n16 EXEC exit\n17 POP\n18 RETURN\n"},
    {"NestedBlocksStayRelative", "object counter n; if (n.value == 0) { while (n.value < 2) { n.value = n.value + 1; } }",
     "0 IPUSH n.value\n1 PUSH 0\n2 CMPEQ\n3 BRAZERO 9\n4 IPUSH n.value\n5 PUSH 2\n6 CMPLT\n7 BRAZERO 5\n"
     "8 IPUSH n.value\n9 PUSH 1\n10 ADD\n11 STORE n.value\n12 BRA -9\n13 RETURN\n"},
    {"MethodResultAssigned", "object panel p; p.caption = p:title(); p.width = p:show();",
     "0 PUSH p\n1 PUSH 1\n2 EXEC panel:title\n3 STORE p.caption\n4 PUSH p\n5 PUSH 1\n6 EXEC panel:show\n"
     "7 STORE p.width\n8 RETURN\n"},
    {"TextOperandShownAsLiteral", "object panel p; p.caption = \"a//b/n/x01/\"c\";",
     "0 PUSH \"a//b/n/x01/\"c\"\n1 STORE p.caption\n2 RETURN\n"},
    {"NumberLiteralForms", "object counter n; n.value = 12.75; n.value = .5; n.value = 99999999999;",
     "0 PUSH 12\n1 STORE n.value\n2 PUSH 0\n3 STORE n.value\n4 PUSH 1215752191\n5 STORE n.value\n6 RETURN\n"},
};

// The fourth argument is gtest's name generator; caseName gets each row, and gtest needs the names
// it returns to be unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Script, CompileListing, ::testing::ValuesIn(kListings),
                         caseName<ListingCase>);

// script is a string_view so that a row can carry a zero byte inside it; ZeroByteIsNoToken builds
// one with an explicit length of 15. succeeds compares with the compile result's truth value, so a
// warning alone still counts as success.
struct DiagnosticCase {
    const char* name;
    std::string_view script;
    const char* log;
    bool succeeds;
};

class CompileDiagnostics : public ::testing::TestWithParam<DiagnosticCase> {};

// Only the success flag and the exact whole log are checked; the generated code is never looked
// at.
TEST_P(CompileDiagnostics, LogsExactLines) {
    ScriptFixture fx;
    CompileResult result = fx.compile(GetParam().script);
    EXPECT_EQ(static_cast<bool>(result), GetParam().succeeds);
    EXPECT_EQ(fx.log.text(), GetParam().log);
}

const DiagnosticCase kDiagnostics[] = {
    {"AssignmentKindMismatchQuotesSecondLine", "object panel p;\np.caption = 5;\n",
     "Error:\"LValue type does not match expression type\", line 2:\"p.caption = 5;\", near \";\".\n", false},
    {"FirstLineQuotesEmptyText", "object panel p; p.caption = 5;",
     "Error:\"LValue type does not match expression type\", line 1:\"\", near \";\".\n", false},
    {"CarriageReturnStaysInLineText", "object panel p;\r\n\r\np.caption = 5;\r\n",
     "Error:\"LValue type does not match expression type\", line 3:\"p.caption = 5;\r\", near \";\".\n", false},
    {"NoneResultAssigned", "object counter n; n.value = nothing();",
     "Error:\"Routine or method does not return a value\", line 1:\"\", near \";\".\n", false},
    {"ParseErrorThenRecovery", "object counter a, c;\na.value = ;\nc.value = 1;\n",
     "Error:\"parse error\", line 2:\"a.value = ;\", near \";\".\n", false},
    {"EmptyScript", "", "Error:\"parse error\", line 1:\"\", near \"\".\n", false},
    {"EmptyStatement", "exit();\n;\n", "Error:\"parse error\", line 2:\";\", near \";\".\n", false},
    {"EqualityMismatchRecoversAndReportsLater",
     "object counter n; object panel p;\nif (n.value == p.caption) { nothing(); }\nn.value = \"x\";\n",
     "Error:\"Can't compare apples and oranges\", line 2:\"if (n.value == p.caption) { nothing(); }\", near \")\".\n"
     "Error:\"LValue type does not match expression type\", line 3:\"n.value = \"x\";\", near \";\".\n",
     false},
    {"GreaterMismatchStops",
     "object counter n; object panel p;\nif (n.value > p.caption) { nothing(); }\nn.value = \"x\";\n",
     "Error:\"Can't compare apples and oranges\", line 2:\"if (n.value > p.caption) { nothing(); }\", near \")\".\n",
     false},
    {"UndefinedType", "object gadget g;", "Error:\"Undefined type\", line 1:\"\", near \"g\".\n", false},
    {"UndefinedObjectInProperty", "q.value = 1;", "Error:\"Undefined object\", line 1:\"\", near \"value\".\n", false},
    {"UndefinedProperty", "object counter n; n.size = 1;",
     "Error:\"Undefined property\", line 1:\"\", near \"size\".\n", false},
    {"UndefinedRoutine", "nosuch();", "Error:\"Undefined routine\", line 1:\"\", near \")\".\n", false},
    {"UndefinedMethod", "object panel p; p:nosuch();", "Error:\"Undefined method\", line 1:\"\", near \")\".\n",
     false},
    {"UndefinedMethodObject", "q:show();", "Error:\"Undefined object\", line 1:\"\", near \")\".\n", false},
    {"SeventeenArguments", "record(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17);",
     "Error:\"You may not exceed the maximum number of arguments\", line 1:\"\", near \")\".\n", false},
    {"TooFewArguments", "mixed(1, \"s\");", "Error:\"Invalid number of arguments\", line 1:\"\", near \")\".\n",
     false},
    {"WrongArgumentType", "mixed(1, 2, 3);", "Error:\"Invalid argument type\", line 1:\"\", near \")\".\n", false},
    {"ObjectOfOtherTypeAsArgument", "object panel p; takes_knob(p);",
     "Error:\"Invalid argument type\", line 1:\"\", near \")\".\n", false},
    {"NotAScriptProperty", "object counter n; n.value();",
     "Error:\"Not a script property\", line 1:\"\", near \")\".\n", false},
    {"NegateText", "object panel p; p.caption = -\"x\";",
     "Error:\"Can't negate a non-numeric value\", line 1:\"\", near \"\"\".\n", false},
    {"ArithmeticOnText", "object counter n; n.value = 1 + \"x\";",
     "Error:\"Invalid operator for non-numeric type\", line 1:\"\", near \";\".\n", false},
    {"DefineObjectStops", "object panel p; define T p; exit(1);",
     "Error:\"Invalid type code\", line 1:\"\", near \"p\".\n", false},
    {"UndefinedStringAndScript", "object panel p; p.caption = $NOSUCH; p.startup = %NOSUCH;",
     "Error:\"Undefined string\", line 1:\"\", near \"$NOSUCH\".\n"
     "Error:\"Undefined script\", line 1:\"\", near \"%NOSUCH\".\n",
     false},
    {"ScriptConstantCannotCallItself", "define S { %S(); };",
     "Error:\"Undefined script\", line 1:\"\", near \"%S\".\n", false},
    {"UnterminatedLiteralWarnsOnNextLine", "object panel p;\n\np.caption = \"abc\n;\n",
     "Warning:\"Unterminated character string\", line 4\n", true},
    {"WarningThenError", "object panel p;\np.caption = \"abc\np.caption = 1;\n",
     "Warning:\"Unterminated character string\", line 3\n"
     "Error:\"parse error\", line 3:\"p.caption = \"abc\", near \"p\".\n",
     false},
    {"ElseIfIsNotAllowed", "object counter n; if (n.value == 1) { exit(); } else if (n.value == 2) { exit(); }",
     "Error:\"parse error\", line 1:\"\", near \"if\".\n", false},
    {"BareExpressionIsNoCondition", "object counter n; if (n.value) { exit(); }",
     "Error:\"parse error\", line 1:\"\", near \")\".\n", false},
    {"ChainedComparison", "object counter n; if (n.value == 1 == 2) { exit(); }",
     "Error:\"parse error\", line 1:\"\", near \"==\".\n", false},
    {"EmptyBlock", "object counter n; if (n.value == 1) { }", "Error:\"parse error\", line 1:\"\", near \"}\".\n",
     false},
    {"ZeroByteIsNoToken", std::string_view("exit();\0exit();", 15),
     "Error:\"parse error\", line 1:\"\", near \"\".\n", false},
};

// Uses the same name generator as the listing suite, so row names must be unique here too.
INSTANTIATE_TEST_SUITE_P(Script, CompileDiagnostics, ::testing::ValuesIn(kDiagnostics),
                         caseName<DiagnosticCase>);

// The declarations come before the undefined routine, so they are already registered when the
// compile fails. They are not rolled back: both objects exist with separate instances, and X reads
// 9.
TEST(CompileEffects, DeclarationsStayAfterFailedCompile) {
    ScriptFixture fx;
    EXPECT_FALSE(fx.compile("object counter a, b; define X 9; nosuch();"));
    ASSERT_NE(fx.registry.findObject("a"), nullptr);
    ASSERT_NE(fx.registry.findObject("b"), nullptr);
    EXPECT_NE(fx.registry.findObject("a")->instance, fx.registry.findObject("b")->instance);
    EXPECT_EQ(fx.registry.findNumber("X"), 9);
    // A later compile sees them, and its own redeclaration hides the older object.
    const void* older = fx.registry.findObject("a")->instance;
    // This second compile reads #X, which the failed compile defined, and creates a new instance
    // for a.
    ASSERT_TRUE(fx.compile("object counter a; a.value = #X;"));
    // findObject returns the newest entry for a name, so after the redeclaration it no longer
    // gives the older instance.
    EXPECT_NE(fx.registry.findObject("a")->instance, older);
}

// A STORE operand is an absolute address: the instance base plus the property's offset. e is
// declared second, so the match also proves the address belongs to e and not to the first object,
// d.
TEST(CompileEffects, PropertyAddressIsInsideInstance) {
    ScriptFixture fx;
    CompileResult result = fx.compile("object panel d, e; e.width = 1;");
    ASSERT_TRUE(result);
    const auto* e = static_cast<const char*>(fx.registry.findObject("e")->instance);
    // The listing for e.width = 1 is PUSH 1 then STORE, so index 1 is the store.
    EXPECT_EQ(result.list->instructions[1].opcode, static_cast<std::int32_t>(Opcode::STORE));
    // In the fixture's panel layout, width sits two fields past the start of the instance.
    EXPECT_EQ(result.list->instructions[1].operand, reinterpret_cast<Value>(e + 2 * kFieldBytes));
}

TEST(CompileEffects, DefinedTextOutlivesCompileResult) {
    ScriptFixture fx;
    { ASSERT_TRUE(compileScript("define T \"kept\"; exit();", fx.registry, fx.log)); }
    EXPECT_STREQ(fx.registry.findString("T"), "kept");
}

TEST(CompileEffects, ZeroLengthTextNeedsNoTerminator) {
    ScriptFixture fx;
    // The array has no terminating zero, and the view below covers only the first 7 characters.
    // The compile must stop at the view's length, or it would read the trailing 'X' as more
    // script.
    const char text[] = {'e', 'x', 'i', 't', '(', ')', ';', 'X'};
    CompileResult result = compileScript(std::string_view(text, 7), fx.registry, fx.log);
    EXPECT_TRUE(result) << fx.log.text();
}

// A native for the program-wide registry. It ends the run that called it through the machine in
// its call record; it is registered with result kind none, so its return value is not used.
Value programExit(CallRecord* record) {
    stop(record->machine);
    return 0;
}

TEST(ProgramCompile, UsesProgramRegistryAndLog) {
    Registry& registry = programRegistry();
    // The signature takes no arguments and allows no extras, so program_exit(1) fails the argument
    // check.
    registry.register_routine("program_exit", programExit, ValueKind::none, make_signature(0, 0, {kRestNone}));
    std::string_view good = "program_exit(); program_exit(1);";
    // The whole text includes the call with one argument, so compile returns null and the program
    // log holds the count error.
    EXPECT_EQ(compile(good.data(), good.size()), nullptr);
    EXPECT_EQ(programMessageLog().text(), "Error:\"Invalid number of arguments\", line 1:\"\", near \")\".\n");
    // The first 16 characters are "program_exit(); " with its space, so only the valid call is
    // compiled.
    const CodeList* list = compile(good.data(), 16);
    ASSERT_NE(list, nullptr);
    // The earlier error is gone, so the program log is cleared at the start of each compile.
    EXPECT_EQ(programMessageLog().text(), "");
    // programExit stops the machine during the run, and the status is still kOk.
    EXPECT_EQ(run(list), RunStatus::kOk);
}

TEST(CompileLimits, ParserStackOverflowStops) {
    ScriptFixture fx;
    // 10000 opening parentheses overflow the parser's stack. The log expects that single line, so
    // the overflow ends the compile before the undefined routine at the end is reached.
    std::string script = "object counter n; n.value = " + std::string(10000, '(') + "1" + std::string(10000, ')') +
                         "; nosuch();";
    EXPECT_FALSE(fx.compile(script));
    EXPECT_EQ(fx.log.text(), "Error:\"parser stack overflow\", line 1:\"\", near \"(\".\n");
}

TEST(CompileLimits, DeepNestingBelowLimitCompiles) {
    ScriptFixture fx;
    // 3000 levels of parentheses stay under the parser's stack limit and must compile.
    std::string script = "object counter n; n.value = " + std::string(3000, '(') + "1" + std::string(3000, ')') + ";";
    EXPECT_TRUE(fx.compile(script)) << fx.log.text();
}

// The log holds only the latest compile: a successful compile after a failed one leaves it empty.
TEST(CompileLimits, LogHoldsOnlyLatestCompile) {
    ScriptFixture fx;
    EXPECT_FALSE(fx.compile("nosuch();"));
    EXPECT_TRUE(fx.compile("exit();"));
    EXPECT_EQ(fx.log.text(), "");
}

}  // namespace
}  // namespace kelvra::ventrix::script::test
