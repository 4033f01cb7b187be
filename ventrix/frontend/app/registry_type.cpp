// `registry` objects over the registry store. A closed object (key 0) makes
// every call fail as the store fails calls on an unknown handle.
#include "ventrix/frontend/app/registry_type.h"

#include <cstring>
#include <string>

#include "common/registry/store.h"
#include "ventrix/frontend/app/app_services.h"
#include "ventrix/frontend/platform/builtin_types.h"
#include "ventrix/frontend/platform/records.h"
#include "ventrix/script/signature.h"

namespace kelvra::ventrix::frontend::app {
namespace {

using script::CallRecord;
using script::make_signature;
using script::ValueKind;
namespace reg = kelvra::registry;

// The key lives in the record as a script value; 0 marks a closed object.
reg::HKEY keyOf(const platform::RegistryRecord& r) { return static_cast<reg::HKEY>(r.key); }

// Closing twice does nothing, because the first close leaves 0. The key is reset to 0 even when no
// store is available to close it in.
void closeKey(platform::RegistryRecord& r) {
    if (r.key == 0) return;
    if (reg::Store* store = registryStore()) store->closeKey(keyOf(r));
    r.key = 0;
}

script::Value result(bool ok) { return script::fromNumber(ok ? 1 : 0); }

// Closes the key the object holds, then takes the key `reach` opens or
// creates under HKEY_LOCAL_MACHINE at the path in argument 1.
template <typename Reach>
script::Value takeKey(CallRecord* record, Reach reach) {
    // The old key is closed before the new path is tried, so a failed open leaves the object
    // closed rather than on its previous key. For example, after open("A") succeeds and open("B")
    // fails, get_string fails.
    auto& r = platform::instanceOf<platform::RegistryRecord>(record);
    closeKey(r);
    reg::Store* store = registryStore();
    reg::HKEY key = 0;
    // A missing store counts as failure just like an error from the open or create itself.
    if (store == nullptr || reach(*store, platform::textArgument(record, 1), &key) != reg::ERROR_SUCCESS) return result(false);
    r.key = static_cast<script::Value>(key);
    return result(true);
}

script::Value nativeOpen(CallRecord* record) {
    return takeKey(record, [](reg::Store& store, std::string_view path, reg::HKEY* key) {
        return store.openKey(reg::HKEY_LOCAL_MACHINE, path, key);
    });
}

script::Value nativeCreate(CallRecord* record) {
    return takeKey(record, [](reg::Store& store, std::string_view path, reg::HKEY* key) {
        return store.createKey(reg::HKEY_LOCAL_MACHINE, path, "", key);
    });
}

script::Value nativeClose(CallRecord* record) {
    closeKey(platform::instanceOf<platform::RegistryRecord>(record));
    return 0;
}

// The store, when the object has a key open.
reg::Store* openStore(const platform::RegistryRecord& r) { return r.key == 0 ? nullptr : registryStore(); }

// Only a REG_SZ value is accepted. Its bytes are cut at the first null byte, so neither a stored
// terminator nor anything after it reaches the script. On failure the string in argument 2 is left
// untouched.
script::Value nativeGetString(CallRecord* record) {
    const auto& r = platform::instanceOf<platform::RegistryRecord>(record);
    reg::Store* store = openStore(r);
    reg::ValueData value;
    if (store == nullptr || store->queryValue(keyOf(r), platform::textArgument(record, 1), &value) != reg::ERROR_SUCCESS ||
        value.type != reg::REG_SZ)
        return result(false);
    std::string text(value.bytes.begin(), value.bytes.end());
    if (const auto end = text.find('\0'); end != std::string::npos) text.resize(end);
    platform::objectArgument<platform::StringRecord>(record, 2).assign(text);
    return result(true);
}

// The call fails at once, without touching the store, when the object holds no key.
script::Value nativeSetString(CallRecord* record) {
    const auto& r = platform::instanceOf<platform::RegistryRecord>(record);
    reg::Store* store = openStore(r);
    return result(store != nullptr && store->setString(keyOf(r), platform::textArgument(record, 1),
                                                       platform::textArgument(record, 2)) == reg::ERROR_SUCCESS);
}

// get_number returns the number itself, not a success flag, so a missing value, a closed object
// and a stored 0 all look the same to the script.
script::Value nativeGetNumber(CallRecord* record) {
    const auto& r = platform::instanceOf<platform::RegistryRecord>(record);
    reg::Store* store = openStore(r);
    reg::ValueData value;
    // A value of any other type, or of another size, reads as 0 like a missing one.
    if (store == nullptr || store->queryValue(keyOf(r), platform::textArgument(record, 1), &value) != reg::ERROR_SUCCESS ||
        value.type != reg::REG_DWORD || value.bytes.size() != 4)
        return script::fromNumber(0);
    // The bytes are assembled little-endian: 01 00 00 00 gives 1. The signed cast makes FF FF FF
    // FF read as -1.
    const std::uint32_t number = static_cast<std::uint32_t>(value.bytes[0]) |
                                 static_cast<std::uint32_t>(value.bytes[1]) << 8 |
                                 static_cast<std::uint32_t>(value.bytes[2]) << 16 |
                                 static_cast<std::uint32_t>(value.bytes[3]) << 24;
    return script::fromNumber(static_cast<std::int32_t>(number));
}

script::Value nativeSetNumber(CallRecord* record) {
    const auto& r = platform::instanceOf<platform::RegistryRecord>(record);
    reg::Store* store = openStore(r);
    // The number is stored as a 4-byte DWORD, the only size get_number accepts when reading it
    // back.
    const auto number = static_cast<std::uint32_t>(platform::numberArgument(record, 2));
    return result(store != nullptr &&
                  store->setDword(keyOf(r), platform::textArgument(record, 1), number) == reg::ERROR_SUCCESS);
}

}  // namespace

void registerRegistryMethods(script::Registry& r) {
    const auto oneText = make_signature(0, 1, {platform::kArgString, script::kRestNone});
    const auto nothing = make_signature(0, 0, {script::kRestNone});
    r.register_method(platform::kRegistryType, "open", nativeOpen, ValueKind::number, oneText);
    r.register_method(platform::kRegistryType, "create", nativeCreate, ValueKind::number, oneText);
    r.register_method(platform::kRegistryType, "close", nativeClose, ValueKind::none, nothing);
    // The second parameter is a string object that receives the text, which is why it is typed as
    // the string type rather than as a text argument.
    r.register_method(platform::kRegistryType, "get_string", nativeGetString, ValueKind::number,
                      make_signature(0, 2, {platform::kArgString, platform::kStringType, script::kRestNone}));
    r.register_method(platform::kRegistryType, "set_string", nativeSetString, ValueKind::number,
                      make_signature(0, 2, {platform::kArgString, platform::kArgString, script::kRestNone}));
    // get_number shares the one-text signature because it takes only the value's name and returns
    // the number.
    r.register_method(platform::kRegistryType, "get_number", nativeGetNumber, ValueKind::number, oneText);
    r.register_method(platform::kRegistryType, "set_number", nativeSetNumber, ValueKind::number,
                      make_signature(0, 2, {platform::kArgString, platform::kArgNumber, script::kRestNone}));
}

}  // namespace kelvra::ventrix::frontend::app
