// A registry with a few test types, objects and natives, registered through
// the public registry operations the built-in library uses, and helpers to
// compile and run scripts against it. Shared by the script language's tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "ventrix/script/call_record.h"
#include "ventrix/script/compiler.h"
#include "ventrix/script/machine.h"
#include "ventrix/script/message_log.h"
#include "ventrix/script/registry.h"

namespace kelvra::ventrix::script::test {

// Type codes of the test types.
inline constexpr std::int32_t kPanelType = 101;    // caption (string), startup (script), width (number)
inline constexpr std::int32_t kKnobType = 102;     // x (number)
inline constexpr std::int32_t kCounterType = 104;  // value (number)
inline constexpr std::int32_t kTextType = 110;     // text (string), x (number)

// Every test instance is this record; fields are words.
struct TestRecord {
    Value fields[8];
};

// What the recording natives saw, in call order.
struct NativeLog {
    std::vector<CallRecord> calls;
    std::vector<std::string> names;
};
NativeLog& nativeLog();

// Registers the test catalogue:
//   routines  exit() none (stops the machine), same(number) number,
//             two() number (returns 2, logged), mixed(number, string, number) none,
//             record(number...) none (1 to 16 numbers, logged), strs(string...) number,
//             nothing() none, runs(script) none (runs the script on a nested machine),
//             takes_knob(knob) none
//   methods   panel:show([number]) number, panel:record(number...) none (logged), panel:title() string
//   constants MIN, MAX, EMPTY, NULL
//   objects   counter "n" and "m", panel "p", knob "k" are NOT pre-declared; scripts declare them.
void registerTestCatalogue(Registry& registry);

class ScriptFixture {
public:
    ScriptFixture();
    CompileResult compile(std::string_view text);
    // Compiles (expecting success) and runs; returns the run status.
    RunStatus compileAndRun(std::string_view text);
    // The value of a field of a declared object, by "object.property".
    Value field(std::string_view object, std::string_view property) const;
    std::string listingOf(const CompileResult& result) const;

    Registry registry;
    MessageLog log;
    std::vector<CompileResult> kept;  // compiled code stays alive for the whole test
};

// Names table cases after their `name` field.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

}  // namespace kelvra::ventrix::script::test
