// Registration and lookup in the seven name tables.
#include "ventrix/script/registry.h"

#include <charconv>

namespace kelvra::ventrix::script {
namespace {

// Writes the member key into buffer; returns its length, or 0 when it is
// longer than any stored name could be (so it can never be found).
std::size_t buildKey(char (&buffer)[kMaxNameChars + 1], std::int32_t typeCode, std::string_view name) {
    // A 32-bit type code needs at most eight hex digits, so hex has room. The code is cast to
    // unsigned first, so a negative code is written as its two's-complement digits: -1 becomes
    // "ffffffff".
    char hex[9];
    auto [end, ec] = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(typeCode), 16);
    std::size_t hexLength = static_cast<std::size_t>(end - hex);
    // Keys are compared against names that NameTable::add cut to kMaxNameChars, and find rejects
    // longer names, so a longer key is reported as 0. The buffer holds at most 32 characters.
    // Example: type 26 and "width" give "1a" + "width", length 7.
    if (hexLength + name.size() > kMaxNameChars) return 0;
    std::memcpy(buffer, hex, hexLength);
    std::memcpy(buffer + hexLength, name.data(), name.size());
    return hexLength + name.size();
}

// Entry tables store the address of a deque element as their Value; this turns a found slot back
// into that pointer, or yields nullptr when find missed.
template <typename Entry>
const Entry* entryAt(const Value* slot) {
    return slot ? reinterpret_cast<const Entry*>(*slot) : nullptr;
}

}  // namespace

// Builds the same text as buildKey, without its length limit; register_property and
// register_method pass the result to NameTable::add, which keeps only the first 32 characters.
std::string memberKey(std::int32_t typeCode, std::string_view name) {
    char hex[9];
    auto [end, ec] = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(typeCode), 16);
    std::string key(hex, end);
    key.append(name);
    return key;
}

int Registry::register_type(std::string_view name, std::int32_t typeCode) {
    return m_types.add(name, typeCode) ? 1 : 0;
}

int Registry::register_property(std::int32_t typeCode, std::string_view name, ValueKind kind,
                                std::int32_t fieldOffset) {
    // The entry is appended first so its address can be stored; a deque's push_back and pop_back
    // leave the other elements where they are, so earlier registered pointers stay valid. When the
    // table is full the entry is removed again, leaving no unreferenced entry.
    m_propertyEntries.push_back(PropertyEntry{kind, fieldOffset});
    if (m_properties.add(memberKey(typeCode, name), reinterpret_cast<Value>(&m_propertyEntries.back()))) return 1;
    m_propertyEntries.pop_back();
    return 0;
}

int Registry::register_object(std::int32_t typeCode, std::string_view name, void* instance) {
    m_objectEntries.push_back(ObjectEntry{typeCode, instance});
    if (m_objects.add(name, reinterpret_cast<Value>(&m_objectEntries.back()))) return 1;
    m_objectEntries.pop_back();
    return 0;
}

// Routines and methods share m_routines: a routine is keyed by its bare name with type_code 0, a
// method by memberKey with its owning type code.
int Registry::register_routine(std::string_view name, Native native, ValueKind resultKind,
                               const Signature& signature) {
    m_routineEntries.push_back(RoutineEntry{resultKind, signature, native, 0});
    if (m_routines.add(name, reinterpret_cast<Value>(&m_routineEntries.back()))) return 1;
    m_routineEntries.pop_back();
    return 0;
}

int Registry::register_method(std::int32_t typeCode, std::string_view name, Native native,
                              ValueKind resultKind, const Signature& signature) {
    m_routineEntries.push_back(RoutineEntry{resultKind, signature, native, typeCode});
    if (m_routines.add(memberKey(typeCode, name), reinterpret_cast<Value>(&m_routineEntries.back()))) return 1;
    m_routineEntries.pop_back();
    return 0;
}

// Numbers are stored sign-extended, so findNumber's toNumber returns the same 32-bit value.
int Registry::register_number(std::string_view name, std::int32_t number) {
    return m_numbers.add(name, fromNumber(number)) ? 1 : 0;
}

int Registry::register_string(std::string_view name, const char* text) {
    return m_strings.add(name, textValue(text)) ? 1 : 0;
}

int Registry::register_script(std::string_view name, const CodeList* list) {
    return m_scripts.add(name, listValue(list)) ? 1 : 0;
}

// Unlike findNumber, which answers 0 for an unknown name, this keeps "unknown" apart from a type
// code of 0.
std::optional<std::int32_t> Registry::findType(std::string_view name) const {
    const Value* slot = m_types.find(name);
    if (!slot) return std::nullopt;
    return toNumber(*slot);
}

const ObjectEntry* Registry::findObject(std::string_view name) const {
    return entryAt<ObjectEntry>(m_objects.find(name));
}

const PropertyEntry* Registry::findProperty(std::int32_t typeCode, std::string_view name) const {
    char key[kMaxNameChars + 1];
    std::size_t length = buildKey(key, typeCode, name);
    if (length == 0) return nullptr;
    return entryAt<PropertyEntry>(m_properties.find(std::string_view(key, length)));
}

const RoutineEntry* Registry::findRoutine(std::string_view name) const {
    return entryAt<RoutineEntry>(m_routines.find(name));
}

const RoutineEntry* Registry::findMethod(std::int32_t typeCode, std::string_view name) const {
    char key[kMaxNameChars + 1];
    std::size_t length = buildKey(key, typeCode, name);
    if (length == 0) return nullptr;
    return entryAt<RoutineEntry>(m_routines.find(std::string_view(key, length)));
}

std::int32_t Registry::findNumber(std::string_view name) const {
    const Value* slot = m_numbers.find(name);
    return slot ? toNumber(*slot) : 0;
}

const char* Registry::findString(std::string_view name) const {
    const Value* slot = m_strings.find(name);
    return slot ? valueText(*slot) : nullptr;
}

const CodeList* Registry::findScript(std::string_view name) const {
    const Value* slot = m_scripts.find(name);
    return slot ? valueList(*slot) : nullptr;
}

// Moving the record into the vector moves only the owning pointer, so the returned address stays
// valid until the registry is destroyed.
void* Registry::createInstance(std::int32_t typeCode) {
    if (!m_factory) return nullptr;
    InstanceRecord record = m_factory(typeCode);
    if (!record) return nullptr;
    m_instances.push_back(std::move(record));
    return m_instances.back().get();
}

void Registry::retain(std::shared_ptr<const CodeArena> arena) {
    if (!arena) return;
    // Only the most recently retained arena is compared, so retaining one compile's arena several
    // times in a row stores it once.
    if (!m_arenas.empty() && m_arenas.back() == arena) return;
    m_arenas.push_back(std::move(arena));
}

// The walk goes newest first and stops at the first match, so an instance registered under several
// names reports the newest one.
std::optional<std::string> Registry::nameOfObject(const void* instance) const {
    std::optional<std::string> found;
    m_objects.forEach([&](std::string_view name, Value value) {
        if (reinterpret_cast<const ObjectEntry*>(value)->instance != instance) return false;
        found = std::string(name);
        return true;
    });
    return found;
}

// For each object, newest first, its type's key prefix selects candidate properties, and a match
// is one whose instance address plus field offset equals address. Example: an instance at 0x1000
// and a property offset of 16 match address 0x1010, giving "object.width".
std::optional<std::string> Registry::nameOfProperty(Value address) const {
    std::optional<std::string> found;
    m_objects.forEach([&](std::string_view objectName, Value objectValue) {
        const auto* object = reinterpret_cast<const ObjectEntry*>(objectValue);
        std::string prefix = memberKey(object->type_code, "");
        m_properties.forEach([&](std::string_view key, Value propertyValue) {
            const auto* property = reinterpret_cast<const PropertyEntry*>(propertyValue);
            if (key.substr(0, prefix.size()) != prefix) return false;
            if (reinterpret_cast<Value>(object->instance) + property->offset != address) return false;
            found = std::string(objectName) + "." + std::string(key.substr(prefix.size()));
            return true;
        });
        // Returning true once the inner walk has found a name stops the object walk too.
        return found.has_value();
    });
    return found;
}

// A routine is named by its key as it stands. A method becomes "Type:name", with the hex prefix
// standing in when no type name is registered: type 26 registered as "Box" with key "1awidth"
// gives "Box:width".
std::optional<std::string> Registry::nameOfNative(Native native) const {
    std::optional<std::string> found;
    m_routines.forEach([&](std::string_view key, Value value) {
        const auto* routine = reinterpret_cast<const RoutineEntry*>(value);
        if (routine->native != native) return false;
        if (routine->type_code == 0) {
            found = std::string(key);
        } else {
            std::string prefix = memberKey(routine->type_code, "");
            std::string type = nameOfType(routine->type_code).value_or(prefix);
            found = type + ":" + std::string(key.substr(prefix.size()));
        }
        return true;
    });
    return found;
}

std::optional<std::string> Registry::nameOfScript(const CodeList* list) const {
    std::optional<std::string> found;
    m_scripts.forEach([&](std::string_view name, Value value) {
        if (valueList(value) != list) return false;
        found = std::string(name);
        return true;
    });
    return found;
}

// The newest registered name for the code wins.
std::optional<std::string> Registry::nameOfType(std::int32_t typeCode) const {
    std::optional<std::string> found;
    m_types.forEach([&](std::string_view name, Value value) {
        if (toNumber(value) != typeCode) return false;
        found = std::string(name);
        return true;
    });
    return found;
}

// A function-local static, built on the first call.
Registry& programRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace kelvra::ventrix::script
