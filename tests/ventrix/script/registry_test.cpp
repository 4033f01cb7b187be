// Registry cases: table capacities, newest-first lookup, name length, member
// keys, signatures and argument checks.
#include <gtest/gtest.h>

#include <string>

#include "tests/ventrix/script/script_fixture.h"

namespace kelvra::ventrix::script::test {
namespace {

// Kind codes as 32-bit integers, the form that signatures and argument lists use.
constexpr std::int32_t N = kindCode(ValueKind::number);
constexpr std::int32_t S = kindCode(ValueKind::string);
constexpr std::int32_t kNone = kindCode(ValueKind::none);

// The two natives return different values so their pointers can be told apart in lookups.
Value nativeA(CallRecord*) { return 1; }
Value nativeB(CallRecord*) { return 2; }

// add registers entry i and returns the registry's result: 1 when stored, 0 when the table is
// full.
struct CapacityCase {
    const char* name;
    int capacity;
    int (*add)(Registry&, int i);
};

class RegistryCapacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(RegistryCapacity, HoldsExactlyCapacityEntries) {
    Registry registry;
    const CapacityCase& c = GetParam();
    // Fills the table exactly, then the entry one past capacity must be refused.
    for (int i = 0; i < c.capacity; ++i) ASSERT_EQ(c.add(registry, i), 1) << i;
    EXPECT_EQ(c.add(registry, c.capacity), 0);
}

// "n" followed by the decimal index, so every i gives a distinct name.
std::string nameFor(int i) {
    std::string name(1, 'n');
    name += std::to_string(i);
    return name;
}

// Types take codes 100+i. Objects and properties go under type 104, which is never registered
// here, and they are still accepted. Routines and methods share 64 places: odd i adds a routine,
// even i a method on type 101.
const CapacityCase kCapacities[] = {
    {"Numbers", 128, [](Registry& r, int i) { return r.register_number(nameFor(i), i); }},
    {"Strings", 128, [](Registry& r, int i) { return r.register_string(nameFor(i), "t"); }},
    {"Scripts", 128, [](Registry& r, int i) { return r.register_script(nameFor(i), nullScript()); }},
    {"Types", 16, [](Registry& r, int i) { return r.register_type(nameFor(i), 100 + i); }},
    {"Objects", 128, [](Registry& r, int i) { return r.register_object(104, nameFor(i), nullptr); }},
    {"Properties", 64, [](Registry& r, int i) { return r.register_property(104, nameFor(i), ValueKind::number, 0); }},
    {"RoutinesAndMethods", 64,
     [](Registry& r, int i) {
         Signature none = make_signature(0, 0, {kRestNone});
         return i % 2 ? r.register_routine(nameFor(i), nativeA, ValueKind::none, none)
                      : r.register_method(101, nameFor(i), nativeA, ValueKind::none, none);
     }},
};

INSTANTIATE_TEST_SUITE_P(Script, RegistryCapacity, ::testing::ValuesIn(kCapacities), caseName<CapacityCase>);

// A refused registration leaves the table untouched: the new name is not found and the first entry
// is still there.
TEST(RegistryLookup, FullTableChangesNothing) {
    Registry registry;
    for (int i = 0; i < 16; ++i) registry.register_type(nameFor(i), 100 + i);
    EXPECT_EQ(registry.register_type("late", 99), 0);
    EXPECT_FALSE(registry.findType("late"));
    EXPECT_EQ(registry.findType("n0"), 100);
}

TEST(RegistryLookup, NewestEntryHidesOlder) {
    Registry registry;
    registry.register_number("TRUE", 1);
    registry.register_number("TRUE", 7);
    EXPECT_EQ(registry.findNumber("TRUE"), 7);
    MessageLog log;
    ScriptFixture fx;
    // The fixture already holds TRUE as 1. The script's define adds 7, the newer entry, so #TRUE
    // compiles to PUSH 7.
    fx.registry.register_number("TRUE", 1);
    ASSERT_TRUE(fx.compile("object counter n; define TRUE 7; n.value = #TRUE;"));
    EXPECT_EQ(fx.kept.back().list->instructions[0].operand, 7);
}

TEST(RegistryLookup, LettersCaseMatters) {
    Registry registry;
    // Lookup compares names with case, so "PI" does not find "Pi".
    registry.register_number("Pi", 3);
    EXPECT_EQ(registry.findNumber("PI"), 0);
    EXPECT_EQ(registry.findNumber("Pi"), 3);
}

TEST(RegistryLookup, NamesAreCutTo32Characters) {
    Registry registry;
    std::string longName(40, 'k');
    // The name is stored as its first 32 characters. Lookups do not cut the name, so the full 40
    // characters miss.
    ASSERT_EQ(registry.register_number(longName, 5), 1);
    EXPECT_EQ(registry.findNumber(longName), 0);
    EXPECT_EQ(registry.findNumber(std::string(32, 'k')), 5);
}

TEST(RegistryLookup, DefinedLongNameIsNotFoundByFullText) {
    ScriptFixture fx;
    std::string name(40, 'L');
    // The define stores a cut name, so the full #name is undefined. It compiles without error and
    // reads as 0.
    ASSERT_TRUE(fx.compile("object counter n; define " + name + " 5; n.value = #" + name + ";"));
    EXPECT_EQ(fx.kept.back().list->instructions[0].operand, 0);
}

// Missing names give 0, null or false; nothing is reported.
TEST(RegistryLookup, UndefinedLookups) {
    Registry registry;
    EXPECT_FALSE(registry.findType("x"));
    EXPECT_EQ(registry.findObject("x"), nullptr);
    EXPECT_EQ(registry.findProperty(104, "x"), nullptr);
    EXPECT_EQ(registry.findRoutine("x"), nullptr);
    EXPECT_EQ(registry.findMethod(104, "x"), nullptr);
    EXPECT_EQ(registry.findNumber("x"), 0);
    EXPECT_EQ(registry.findString("x"), nullptr);
    EXPECT_EQ(registry.findScript("x"), nullptr);
}

TEST(RegistryMembers, KeysAreHexTypeCodeAndName) {
    // The key is the type code in lowercase hex followed by the name: 101 is 0x65, 110 is 0x6e,
    // 102 is 0x66.
    EXPECT_EQ(memberKey(101, "caption"), "65caption");
    EXPECT_EQ(memberKey(110, "set_text"), "6eset_text");
    EXPECT_EQ(memberKey(110, "x"), "6ex");
    EXPECT_EQ(memberKey(102, "x"), "66x");
}

// The key includes the type code, so one property name can exist on several types with separate
// offsets.
TEST(RegistryMembers, SameNameOnTwoTypesCoexists) {
    Registry registry;
    registry.register_property(110, "x", ValueKind::number, 8);
    registry.register_property(102, "x", ValueKind::number, 16);
    ASSERT_NE(registry.findProperty(110, "x"), nullptr);
    ASSERT_NE(registry.findProperty(102, "x"), nullptr);
    EXPECT_EQ(registry.findProperty(110, "x")->offset, 8);
    EXPECT_EQ(registry.findProperty(102, "x")->offset, 16);
    EXPECT_EQ(registry.findProperty(103, "x"), nullptr);
}

TEST(RegistryMembers, RoutineAndMethodShareTableWithoutMeeting) {
    Registry registry;
    Signature none = make_signature(0, 0, {kRestNone});
    registry.register_routine("show", nativeA, ValueKind::number, none);
    registry.register_method(101, "show", nativeB, ValueKind::none, none);
    EXPECT_EQ(registry.findRoutine("show")->native, nativeA);
    EXPECT_EQ(registry.findMethod(101, "show")->native, nativeB);
    // A method lives under its key, so findRoutine with the literal key "65show" reaches the
    // method.
    EXPECT_EQ(registry.findRoutine("65show")->native, nativeB);
}

TEST(RegistryObjects, FactoryInstancesAreKeptAndDistinct) {
    Registry registry;
    // No factory exists before the catalogue is registered, and code 55 never gets one.
    EXPECT_EQ(registry.createInstance(104), nullptr);  // no factory yet
    registerTestCatalogue(registry);
    void* a = registry.createInstance(kCounterType);
    void* b = registry.createInstance(kCounterType);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(registry.createInstance(55), nullptr);
}

TEST(RegistryObjects, FactoryFailureStopsCompile) {
    ScriptFixture fx;
    fx.registry.register_type("ghost", 55);
    // ghost has a type code but no factory, so declaring g fails. The compile stops there, and
    // nosuch() is never reported.
    EXPECT_FALSE(fx.compile("object ghost g; nosuch();"));
    EXPECT_EQ(fx.log.text(), "Error:\"Failed to allocate object\", line 1:\"\", near \"g\".\n");
}

TEST(RegistryObjects, FullObjectTableStopsCompile) {
    ScriptFixture fx;
    // Fills every global object place, so the script's declaration of n has no room.
    for (int i = 0; i < kGlobalObjects; ++i) fx.registry.register_object(kCounterType, nameFor(i), nullptr);
    EXPECT_FALSE(fx.compile("object counter n; nosuch();"));
    EXPECT_EQ(fx.log.text(), "Error:\"Failed to add object\", line 1:\"\", near \"n\".\n");
}

TEST(RegistryObjects, FullConstantTableStopsCompile) {
    ScriptFixture fx;
    // With the number table full, the define is refused; the error points at the value 1.
    for (int i = 0; i < kNumberConstants; ++i) fx.registry.register_number(nameFor(i), i);
    EXPECT_FALSE(fx.compile("define X 1; nosuch();"));
    EXPECT_EQ(fx.log.text(), "Error:\"Could not add new definition\", line 1:\"\", near \"1\".\n");
}

struct SignatureCase {
    const char* name;
    Signature signature;
    // expected is the exact code that check_arguments returns.
    std::vector<std::int32_t> kinds;  // the call's argument kinds; count = size
    int expected;
};

class SignatureCheck : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(SignatureCheck, Result) {
    const SignatureCase& c = GetParam();
    EXPECT_EQ(check_arguments(c.signature, static_cast<int>(c.kinds.size()), c.kinds), c.expected);
}

// make_signature takes the flag for extra arguments, the minimum count, then the kinds. This one
// accepts S, then an optional N, and beyond that only arguments of kind none.
const Signature kStringThenNumber = make_signature(1, 1, {S, N, kRestNone});
const Signature kTwoStrings = make_signature(0, 2, {S, S, kRestNone});
const Signature kStrings = make_signature(1, 1, {S, kRestLikeLast});

// More than 16 arguments is checked before the count, and the count before the kinds: one N
// against two strings reports the count.
const SignatureCase kSignatureCases[] = {
    {"OptionalSecondOneArgument", kStringThenNumber, {S}, kArgumentsOk},
    {"OptionalSecondTwoArguments", kStringThenNumber, {S, N}, kArgumentsOk},
    {"OptionalSecondWrongType", kStringThenNumber, {S, S}, kWrongArgumentType},
    {"ThirdArgumentOnlyIfNone", kStringThenNumber, {S, N, N}, kWrongArgumentType},
    {"ThirdArgumentOfKindNone", kStringThenNumber, {S, N, kNone}, kArgumentsOk},
    {"NoArguments", kStringThenNumber, {}, kWrongArgumentCount},
    {"ExactlyTwoStrings", kTwoStrings, {S, S}, kArgumentsOk},
    {"ExactlyTwoGivenOne", kTwoStrings, {S}, kWrongArgumentCount},
    {"ExactlyTwoGivenThree", kTwoStrings, {S, S, S}, kWrongArgumentCount},
    {"SixteenStrings", kStrings, std::vector<std::int32_t>(16, S), kArgumentsOk},
    {"SeventeenStrings", kStrings, std::vector<std::int32_t>(17, S), kTooManyArguments},
    {"SeventeenCheckedBeforeCount", kTwoStrings, std::vector<std::int32_t>(17, N), kTooManyArguments},
    {"CountCheckedBeforeType", kTwoStrings, {N}, kWrongArgumentCount},
};

INSTANTIATE_TEST_SUITE_P(Script, SignatureCheck, ::testing::ValuesIn(kSignatureCases), caseName<SignatureCase>);

TEST(MakeSignature, FillsPlacesByTerminator) {
    Signature none = make_signature(1, 1, {S, N, kRestNone});
    EXPECT_EQ(none.more_allowed, 1);
    EXPECT_EQ(none.min_args, 1);
    EXPECT_EQ(none.types[0], S);
    EXPECT_EQ(none.types[1], N);
    for (int i = 2; i < 16; ++i) EXPECT_EQ(none.types[i], kNone);

    Signature last = make_signature(0, 1, {S, 102, kRestLikeLast});
    EXPECT_EQ(last.more_allowed, 0);
    for (int i = 1; i < 16; ++i) EXPECT_EQ(last.types[i], 102);

    // A flag of 2 is stored as 0; in these cases only 1 stays set.
    Signature flagTwo = make_signature(2, 0, {kRestNone});
    EXPECT_EQ(flagTwo.more_allowed, 0);
}

TEST(MakeSignature, SixteenTypesNeedNoTerminator) {
    // Sixteen kinds fill every place, so no closing kRestNone or kRestLikeLast is needed.
    Signature full = make_signature(0, 16, {N, S, N, S, N, S, N, S, N, S, N, S, N, S, N, S});
    EXPECT_EQ(full.types[15], S);
    EXPECT_EQ(full.types[14], N);
}

}  // namespace
}  // namespace kelvra::ventrix::script::test
