// The fuzzers' catalogue.
#include "fuzz/ventrix/script/fuzz_catalogue.h"

namespace kelvra::ventrix::script::fuzz {
namespace {

// Storage for every object the factory makes: four Values, into which the properties are
// registered at offsets 0, kFieldBytes and 2 × kFieldBytes.
struct Record {
    Value fields[4];
};

// Every routine and method uses this: it returns the first argument, or 0 when called with none.
Value returnsFirst(CallRecord* record) { return record->arg_count > 0 ? record->arg_values[0] : 0; }

}  // namespace

void registerFuzzCatalogue(Registry& registry) {
    // Kind codes used in signatures next to type codes such as 104 in "add", so argument checks
    // meet both kinds and object types.
    constexpr std::int32_t N = kindCode(ValueKind::number);
    constexpr std::int32_t S = kindCode(ValueKind::string);
    constexpr std::int32_t P = kindCode(ValueKind::script);
    registry.register_property(101, "caption", ValueKind::string, 0);
    registry.register_property(101, "startup", ValueKind::script, kFieldBytes);
    registry.register_property(101, "width", ValueKind::number, 2 * kFieldBytes);
    registry.register_property(104, "value", ValueKind::number, 0);
    registry.register_routine("exit", returnsFirst, ValueKind::none, make_signature(0, 0, {kRestNone}));
    registry.register_routine("f", returnsFirst, ValueKind::number, make_signature(0, 1, {N, kRestNone}));
    registry.register_routine("sound", returnsFirst, ValueKind::none, make_signature(1, 1, {S, N, kRestNone}));
    registry.register_routine("keys", returnsFirst, ValueKind::number, make_signature(1, 1, {S, kRestLikeLast}));
    registry.register_routine("run", returnsFirst, ValueKind::none, make_signature(0, 1, {P, kRestNone}));
    // Methods belong to type 101, registered below as "dialog".
    registry.register_method(101, "display", returnsFirst, ValueKind::number, make_signature(1, 0, {N, kRestNone}));
    registry.register_method(101, "add", returnsFirst, ValueKind::none, make_signature(1, 1, {104, kRestLikeLast}));
    registry.register_number("TRUE", 1);
    registry.register_string("EMPTY", emptyText());
    registry.register_script("NULL", nullScript());
    registry.register_type("dialog", 101);
    registry.register_type("number", 104);
    // Only codes 101 and 104 get a Record; any other code gets a null instance whose deleter does
    // nothing.
    registry.setObjectFactory([](std::int32_t typeCode) {
        if (typeCode != 101 && typeCode != 104) return InstanceRecord(nullptr, [](void*) {});
        return makeInstanceRecord<Record>();
    });
}

}  // namespace kelvra::ventrix::script::fuzz
