// The registry of names the script language knows: types, global objects,
// properties, routines and methods, and number, string and script constants,
// each in a fixed-capacity NameTable. The built-in library fills it at
// start-up; compiles look names up in it and register what scripts declare.
// It also owns the object instances and the compiled code that registered
// entries point into, so everything they refer to lives as long as it does.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ventrix/script/call_record.h"
#include "ventrix/script/code_list.h"
#include "ventrix/script/name_table.h"
#include "ventrix/script/signature.h"
#include "ventrix/script/value.h"

namespace kelvra::ventrix::script {

struct PropertyEntry {
    ValueKind kind;
    std::int32_t offset;  // bytes from the start of the instance
};

struct ObjectEntry {
    std::int32_t type_code;
    void* instance;
};

struct RoutineEntry {
    ValueKind result_kind;
    Signature signature;
    Native native;
    std::int32_t type_code;  // 0 for a routine; the owning type for a method
};

// An instance record and how to release it. Its address is the value scripts
// see, and properties live at fixed offsets inside it.
using InstanceRecord = std::unique_ptr<void, void (*)(void*)>;

template <typename Record>
InstanceRecord makeInstanceRecord() {
    return InstanceRecord(new Record{}, [](void* p) { delete static_cast<Record*>(p); });
}

// Creates a fresh instance of a type code, or an empty record when the code
// names no declarable type.
using ObjectFactory = std::function<InstanceRecord(std::int32_t typeCode)>;

inline constexpr int kNumberConstants = 128;
inline constexpr int kStringConstants = 128;
inline constexpr int kScriptConstants = 128;
inline constexpr int kTypes = 16;
inline constexpr int kGlobalObjects = 128;
inline constexpr int kProperties = 64;
inline constexpr int kRoutines = 64;

// The key of a property or method: the type code in lower-case hex, then the name.
std::string memberKey(std::int32_t typeCode, std::string_view name);

class Registry {
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Each returns 1 on success and 0 when the table is full.
    int register_type(std::string_view name, std::int32_t typeCode);
    int register_property(std::int32_t typeCode, std::string_view name, ValueKind kind,
                          std::int32_t fieldOffset);
    int register_object(std::int32_t typeCode, std::string_view name, void* instance);
    int register_routine(std::string_view name, Native native, ValueKind resultKind,
                         const Signature& signature);
    int register_method(std::int32_t typeCode, std::string_view name, Native native,
                        ValueKind resultKind, const Signature& signature);
    int register_number(std::string_view name, std::int32_t number);
    int register_string(std::string_view name, const char* text);
    int register_script(std::string_view name, const CodeList* list);

    std::optional<std::int32_t> findType(std::string_view name) const;
    const ObjectEntry* findObject(std::string_view name) const;
    const PropertyEntry* findProperty(std::int32_t typeCode, std::string_view name) const;
    const RoutineEntry* findRoutine(std::string_view name) const;
    const RoutineEntry* findMethod(std::int32_t typeCode, std::string_view name) const;
    std::int32_t findNumber(std::string_view name) const;  // 0 when undefined
    const char* findString(std::string_view name) const;
    const CodeList* findScript(std::string_view name) const;

    // The object factory of the built-in library; without one no object can be made.
    void setObjectFactory(ObjectFactory factory) { m_factory = std::move(factory); }
    // A new instance the registry keeps for its whole life, or nullptr.
    void* createInstance(std::int32_t typeCode);

    // Keeps a compile's code alive as long as the registry: registered
    // constants and stored property values may point into it.
    void retain(std::shared_ptr<const CodeArena> arena);

    // Reverse lookups for listings: names of what compiled operands point at.
    std::optional<std::string> nameOfObject(const void* instance) const;
    std::optional<std::string> nameOfProperty(Value address) const;
    std::optional<std::string> nameOfNative(Native native) const;
    std::optional<std::string> nameOfScript(const CodeList* list) const;
    std::optional<std::string> nameOfType(std::int32_t typeCode) const;

private:
    NameTable<kNumberConstants> m_numbers;
    NameTable<kStringConstants> m_strings;
    NameTable<kScriptConstants> m_scripts;
    NameTable<kTypes> m_types;
    NameTable<kGlobalObjects> m_objects;
    NameTable<kProperties> m_properties;
    NameTable<kRoutines> m_routines;

    std::deque<PropertyEntry> m_propertyEntries;
    std::deque<ObjectEntry> m_objectEntries;
    std::deque<RoutineEntry> m_routineEntries;
    std::vector<InstanceRecord> m_instances;
    std::vector<std::shared_ptr<const CodeArena>> m_arenas;
    ObjectFactory m_factory;
};

// The program-wide registry Ventrix uses.
Registry& programRegistry();

}  // namespace kelvra::ventrix::script
