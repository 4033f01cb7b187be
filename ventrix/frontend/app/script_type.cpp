// `script` objects: code read and compiled at run time, and run on request.
#include "ventrix/frontend/app/script_type.h"

#include <cstddef>
#include <string>
#include <vector>

#include "ventrix/frontend/platform/builtin_types.h"
#include "ventrix/frontend/platform/platform.h"
#include "ventrix/frontend/platform/records.h"
#include "ventrix/script/compiler.h"
#include "ventrix/script/machine.h"
#include "ventrix/script/message_log.h"
#include "ventrix/script/signature.h"

namespace kelvra::ventrix::frontend::app {
namespace {

using script::CallRecord;
using script::make_signature;
using script::ValueKind;

// After read, value always holds something run can use: the new code on success, or the null
// script when loading or compiling fails, never the previously read code.
script::Value nativeRead(CallRecord* record) {
    auto& s = platform::instanceOf<platform::ScriptRecord>(record);
    // Compiled code lives until the process ends (a running script may be
    // the one being replaced), so dropping `owned` frees nothing.
    s.owned = 0;
    const char* name = platform::textArgument(record, 1);
    bool fromHttp = false;
    // The current platform loads the resource, and fromHttp tells compileResource whether the
    // remote-script rule applies.
    const auto bytes = platform::currentPlatform().loadResource(name, &fromHttp);
    // Empty bytes, meaning a missing or empty resource, skip compiling and lead to the null
    // script.
    const script::CodeList* list = bytes.empty() ? nullptr : compileResource(name, bytes, fromHttp);
    if (list != nullptr) {
        s.owned = script::listValue(list);
        s.value = s.owned;
    } else {
        s.value = script::listValue(script::nullScript());
    }
    return s.value;
}

// A value that gives no code list runs nothing, and the call returns 0 either way.
script::Value nativeRun(CallRecord* record) {
    const script::CodeList* list = script::valueList(platform::instanceOf<platform::ScriptRecord>(record).value);
    if (list != nullptr) script::run(list);
    return 0;
}

}  // namespace

// The same refusal text is used for every script name, with only the quoted name changing.
std::string remoteScriptRefusal(std::string_view name) {
    return std::string("Script \"").append(name).append(
        "\" came over HTTP and was not run: remote scripts need --allow-remote-scripts");
}

// The message log is reset so the refusal becomes its only error, reported at position 0 of the
// named script. Returning null makes the caller treat a refusal like a failed compile. Otherwise
// the bytes are compiled with their explicit size, so no terminating null byte is needed.
const script::CodeList* compileResource(const char* name, const std::vector<std::uint8_t>& bytes,
                                        bool cameFromHttp) {
    if (cameFromHttp && !platform::currentPlatform().allowRemoteScripts()) {
        script::MessageLog& log = script::programMessageLog();
        log.reset();
        log.report_error(remoteScriptRefusal(name), script::ScanPosition{0, name, ""});
        return nullptr;
    }
    return script::compile(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Each property is registered by the field's offset within its record, so reading it reads the
// record's field directly.
void registerNumberProperties(script::Registry& r) {
    r.register_property(platform::kNumberType, "value", ValueKind::number, offsetof(platform::NumberRecord, value));
}

void registerScriptProperties(script::Registry& r) {
    r.register_property(platform::kScriptType, "value", ValueKind::script, offsetof(platform::ScriptRecord, value));
}

void registerScriptMethods(script::Registry& r) {
    r.register_method(platform::kScriptType, "read", nativeRead, ValueKind::script,
                      make_signature(0, 1, {platform::kArgString, script::kRestNone}));
    r.register_method(platform::kScriptType, "run", nativeRun, ValueKind::none, make_signature(0, 0, {script::kRestNone}));
}

}  // namespace kelvra::ventrix::frontend::app
