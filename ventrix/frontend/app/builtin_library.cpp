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

namespace kelvra::ventrix::frontend::app {
namespace {

struct NumberConstant {
    const char* name;
    std::int32_t value;
};

// Several names share values (TRUE and LEFT are both 1; FALSE, TOP and NEUTRAL are 0), so scripts
// cannot tell them apart by value.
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

// Script type names mapped to platform type codes; registered last, after the constants.
constexpr TypeName kTypeNames[] = {
    {"button", platform::kButtonType},  {"dialog", platform::kDialogType},     {"movie_player", platform::kMoviePlayerType},
    {"number", platform::kNumberType},  {"string", platform::kStringType},     {"script", platform::kScriptType},
    {"slideshow", platform::kSlideshowType}, {"file", platform::kFileType},    {"registry", platform::kRegistryType},
    {"text", platform::kTextType},
};

// One set of makers for the process, filled during registration and read by the object factory,
// which reaches it through this function rather than capturing it.
platform::RecordMakers& recordMakers() {
    static platform::RecordMakers makers;
    return makers;
}

void registerConstants(script::Registry& r) {
    // Number constants are registered in table order, followed by the string and script globals.
    for (const auto& constant : kNumberConstants) r.register_number(constant.name, constant.value);
    r.register_string("EMPTY", script::emptyText());
    r.register_string("VERSION", kVersionText);
    r.register_string("COPYRIGHT", kCopyrightText);
    r.register_script("NULL", script::nullScript());
}

}  // namespace

// Each set call ties a type code to a function creating a fresh instance record of that type.
void addOwnRecordMakers(platform::RecordMakers& makers) {
    makers.set(platform::kNumberType, [] { return script::makeInstanceRecord<platform::NumberRecord>(); });
    makers.set(platform::kStringType, [] { return script::makeInstanceRecord<platform::StringRecord>(); });
    makers.set(platform::kScriptType, [] { return script::makeInstanceRecord<platform::ScriptRecord>(); });
    makers.set(platform::kRegistryType, [] { return script::makeInstanceRecord<platform::RegistryRecord>(); });
    makers.set(platform::kFileType, [] { return script::makeInstanceRecord<platform::FileRecord>(); });
}

void registerBuiltinLibrary(script::Registry& r, platform::Platform& platform) {
    // The platform is made current before anything is registered.
    platform::setCurrentPlatform(&platform);
    platform::RecordMakers& makers = recordMakers();
    // The library's own makers go in before the window catalogue is given the same set.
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

    // The factory captures nothing and looks the makers up on each call, so it stays valid after
    // this function returns; the type code picks the maker.
    r.setObjectFactory([](std::int32_t typeCode) { return recordMakers().make(typeCode); });
}

}  // namespace kelvra::ventrix::frontend::app
