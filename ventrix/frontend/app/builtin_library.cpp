// The catalogue, registered in its documented order: properties, routines,
// methods, constants, then type names. The window types register theirs
// through their own registration, called where their rows stand.
#include "ventrix/frontend/app/builtin_library.h"

#include <memory>

#include "ventrix/frontend/app/file_type.h"
#include "ventrix/frontend/platform/records.h"
#include "ventrix/frontend/app/registry_type.h"
#include "ventrix/frontend/app/script_type.h"
#include "ventrix/frontend/app/string_type.h"
#include "ventrix/frontend/app/system_natives.h"
#include "ventrix/frontend/app/window_types.h"

namespace ventrix::app {
namespace {

struct NumberConstant {
    const char* name;
    std::int32_t value;
};

constexpr NumberConstant kNumberConstants[] = {
    {"TOP", 0},       {"LEFT", 1},        {"BOTTOM", 2},     {"RIGHT", 3},
    {"CENTER", 4},    {"MANUAL", 5},      {"TRUE", 1},       {"FALSE", 0},
    {"ERROR", -1},    {"ABORTED", 1},     {"FINISHED", 0},   {"MAJOR_VERSION", kMajorVersion},
    {"MINOR_VERSION", kMinorVersion},     {"CLOSED", 2},     {"NORM", 0},
    {"MAX", 2},       {"MIN", 1},         {"ENGLISH", 9},    {"FRENCH", 12},
    {"GERMAN", 7},    {"SPANISH", 10},    {"JAPANESE", 17},  {"NEUTRAL", 0},
};

struct TypeName {
    const char* name;
    std::int32_t code;
};

constexpr TypeName kTypeNames[] = {
    {"button", kButtonType},  {"dialog", kDialogType},     {"movie_player", kMoviePlayerType},
    {"number", kNumberType},  {"string", kStringType},     {"script", kScriptType},
    {"slideshow", kSlideshowType}, {"file", kFileType},    {"registry", kRegistryType},
    {"text", kTextType},
};

RecordMakers& recordMakers() {
    static RecordMakers makers;
    return makers;
}

void registerConstants(script::Registry& r) {
    for (const auto& constant : kNumberConstants) r.register_number(constant.name, constant.value);
    r.register_string("EMPTY", script::emptyText());
    r.register_string("VERSION", kVersionText);
    r.register_string("COPYRIGHT", kCopyrightText);
    r.register_script("NULL", script::nullScript());
}

}  // namespace

void addOwnRecordMakers(RecordMakers& makers) {
    makers.set(kNumberType, [] { return script::makeInstanceRecord<NumberRecord>(); });
    makers.set(kStringType, [] { return script::makeInstanceRecord<StringRecord>(); });
    makers.set(kScriptType, [] { return script::makeInstanceRecord<ScriptRecord>(); });
    makers.set(kRegistryType, [] { return script::makeInstanceRecord<RegistryRecord>(); });
    makers.set(kFileType, [] { return script::makeInstanceRecord<FileRecord>(); });
}

void registerBuiltinLibrary(script::Registry& r, Platform& platform) {
    setCurrentPlatform(&platform);
    RecordMakers& makers = recordMakers();
    addOwnRecordMakers(makers);

    registerSystemObject(r);
    registerWindowCatalogue(r, platform, makers);
    registerNumberProperties(r);
    registerStringProperties(r);
    registerScriptProperties(r);

    registerSystemRoutinesBeforeWindows(r);
    registerSystemRoutinesAfterWindows(r);

    registerSystemMethods(r);
    registerStringMethods(r);
    registerScriptMethods(r);
    registerFileMethods(r);
    registerRegistryMethods(r);

    registerConstants(r);
    for (const auto& type : kTypeNames) r.register_type(type.name, type.code);

    r.setObjectFactory([](std::int32_t typeCode) { return recordMakers().make(typeCode); });
}

}  // namespace ventrix::app
