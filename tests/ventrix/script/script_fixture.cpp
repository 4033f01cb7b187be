// The test catalogue and fixture helpers.
#include "tests/ventrix/script/script_fixture.h"

#include <gtest/gtest.h>

#include "ventrix/script/listing.h"

namespace kelvra::ventrix::script::test {
namespace {

// Kind codes used as slots in the signatures below, next to type codes such as kKnobType and the
// rest markers.
constexpr std::int32_t N = kindCode(ValueKind::number);
constexpr std::int32_t S = kindCode(ValueKind::string);
constexpr std::int32_t P = kindCode(ValueKind::script);

// Copies the record and the native's name into the process-wide log, which ScriptFixture clears.
// It returns 0 so the recording natives can pass that on as their result.
Value logCall(const char* name, CallRecord* record) {
    nativeLog().calls.push_back(*record);
    nativeLog().names.emplace_back(name);
    return 0;
}

// Stops the machine that made the call, using the record's machine field.
Value nativeExit(CallRecord* record) {
    stop(record->machine);
    return 0;
}
Value nativeSame(CallRecord* record) { return record->arg_values[0]; }
Value nativeTwo(CallRecord* record) {
    logCall("two", record);
    return 2;
}
Value nativeRecord(CallRecord* record) { return logCall("record", record); }
Value nativeMixed(CallRecord* record) { return logCall("mixed", record); }
// Returns how many strings were passed; the signature repeats its last kind for any further
// arguments.
Value nativeStrs(CallRecord* record) { return record->arg_count; }
Value nativeNothing(CallRecord*) { return 0; }
Value nativeTakesKnob(CallRecord*) { return 0; }
// Runs the script argument's list with run and hands back the RunStatus as a number.
Value nativeRuns(CallRecord* record) {
    logCall("runs", record);
    return static_cast<Value>(run(valueList(record->arg_values[0])));
}
// Argument 0 is the instance, as nativeTitle shows. An arg_count above 1 therefore means the
// optional number was given, and it is returned; otherwise the result is 7.
Value nativeShow(CallRecord* record) {
    logCall("show", record);
    return record->arg_count > 1 ? record->arg_values[1] : 7;
}
Value nativePanelRecord(CallRecord* record) { return logCall("panel:record", record); }
Value nativeTitle(CallRecord* record) {
    // Reads the caption, which is field 0 at offset 0, from the panel instance passed as argument
    // 0.
    return reinterpret_cast<const TestRecord*>(record->arg_values[0])->fields[0];
}

// Type codes that are not registered get a null record with a deleter that does nothing. Known
// types get a TestRecord whose string fields start as empty text, and a panel's startup starts as
// the null script.
InstanceRecord makeTestRecord(std::int32_t typeCode) {
    if (typeCode != kPanelType && typeCode != kKnobType && typeCode != kCounterType && typeCode != kTextType) {
        return InstanceRecord(nullptr, [](void*) {});
    }
    InstanceRecord record = makeInstanceRecord<TestRecord>();
    auto* fields = static_cast<TestRecord*>(record.get())->fields;
    if (typeCode == kPanelType) {
        fields[0] = textValue(emptyText());
        fields[1] = listValue(nullScript());
    }
    if (typeCode == kTextType) fields[0] = textValue(emptyText());
    return record;
}

}  // namespace

NativeLog& nativeLog() {
    // A function-local static, so every native shares one log for the whole process; each fixture
    // resets it.
    static NativeLog log;
    return log;
}

void registerTestCatalogue(Registry& registry) {
    // Offsets are byte positions in TestRecord in steps of kFieldBytes. They must agree with
    // makeTestRecord: panel's startup at kFieldBytes is fields[1], which starts as the null
    // script.
    registry.register_property(kPanelType, "caption", ValueKind::string, 0);
    registry.register_property(kPanelType, "startup", ValueKind::script, kFieldBytes);
    registry.register_property(kPanelType, "width", ValueKind::number, 2 * kFieldBytes);
    registry.register_property(kKnobType, "x", ValueKind::number, 0);
    registry.register_property(kCounterType, "value", ValueKind::number, 0);
    registry.register_property(kTextType, "text", ValueKind::string, 0);
    registry.register_property(kTextType, "x", ValueKind::number, kFieldBytes);

    // The kind lists end with kRestNone, which allows nothing further, or kRestLikeLast, which
    // repeats the last kind, as record and strs do.
    registry.register_routine("exit", nativeExit, ValueKind::none, make_signature(0, 0, {kRestNone}));
    registry.register_routine("same", nativeSame, ValueKind::number, make_signature(0, 1, {N, kRestNone}));
    registry.register_routine("two", nativeTwo, ValueKind::number, make_signature(0, 0, {kRestNone}));
    registry.register_routine("mixed", nativeMixed, ValueKind::none, make_signature(0, 3, {N, S, N, kRestNone}));
    registry.register_routine("record", nativeRecord, ValueKind::none, make_signature(1, 1, {N, kRestLikeLast}));
    registry.register_routine("strs", nativeStrs, ValueKind::number, make_signature(1, 1, {S, kRestLikeLast}));
    registry.register_routine("nothing", nativeNothing, ValueKind::none, make_signature(0, 0, {kRestNone}));
    registry.register_routine("runs", nativeRuns, ValueKind::none, make_signature(0, 1, {P, kRestNone}));
    registry.register_routine("takes_knob", nativeTakesKnob, ValueKind::none,
                              make_signature(0, 1, {kKnobType, kRestNone}));
    registry.register_method(kPanelType, "show", nativeShow, ValueKind::number, make_signature(1, 0, {N, kRestNone}));
    registry.register_method(kPanelType, "record", nativePanelRecord, ValueKind::none,
                             make_signature(1, 0, {N, kRestLikeLast}));
    registry.register_method(kPanelType, "title", nativeTitle, ValueKind::string, make_signature(0, 0, {kRestNone}));

    // MIN and MAX hold the 32-bit extremes, the range that scanned numbers wrap into.
    registry.register_number("MIN", INT32_MIN);
    registry.register_number("MAX", INT32_MAX);
    registry.register_string("EMPTY", emptyText());
    registry.register_script("NULL", nullScript());

    registry.register_type("panel", kPanelType);
    registry.register_type("knob", kKnobType);
    registry.register_type("counter", kCounterType);
    registry.register_type("text", kTextType);
    // Instances of declared objects come from makeTestRecord.
    registry.setObjectFactory(makeTestRecord);
}

ScriptFixture::ScriptFixture() {
    // Clears the shared native log first, so calls from an earlier test never show up in this one.
    nativeLog() = NativeLog{};
    registerTestCatalogue(registry);
}

CompileResult ScriptFixture::compile(std::string_view text) {
    CompileResult result = compileScript(text, registry, log);
    // Every result is kept, so its code and arena stay alive for the rest of the test.
    kept.push_back(result);
    return result;
}

RunStatus ScriptFixture::compileAndRun(std::string_view text) {
    CompileResult result = compile(text);
    EXPECT_TRUE(result) << log.text();
    // On a failed compile nothing runs and kUnknownOpcode comes back; by then the EXPECT has
    // already recorded the failure along with the log.
    return result ? run(result.list) : RunStatus::kUnknownOpcode;
}

// Finds the object by name and the property by the object's type code, then reads the word at the
// property's byte offset in the instance. A name that is not found throws runtime_error.
Value ScriptFixture::field(std::string_view object, std::string_view property) const {
    const ObjectEntry* entry = registry.findObject(object);
    if (!entry) throw std::runtime_error("no object " + std::string(object));
    const PropertyEntry* prop = registry.findProperty(entry->type_code, property);
    if (!prop) throw std::runtime_error("no property " + std::string(property));
    return *reinterpret_cast<const Value*>(static_cast<const char*>(entry->instance) + prop->offset);
}

std::string ScriptFixture::listingOf(const CompileResult& result) const {
    // A failed compile lists as <failed> followed by the message log, so a comparison against the
    // expected listing shows the errors.
    if (!result) return "<failed>\n" + std::string(log.text());
    return listing(*result.list, registry, result.arena.get());
}

}  // namespace kelvra::ventrix::script::test
