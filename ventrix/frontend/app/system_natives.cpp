// System routines: starting programs, boxes, directories, display and
// language queries, registry clean-up and archives.
#include "ventrix/frontend/app/system_natives.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "ventrix/file/trees.h"
#include "ventrix/frontend/app/app_services.h"
#include "ventrix/frontend/platform/builtin_types.h"
#include "ventrix/frontend/platform/platform.h"
#include "ventrix/frontend/platform/records.h"
#include "ventrix/script/machine.h"
#include "ventrix/script/signature.h"

namespace kelvra::ventrix::frontend::app {
namespace {

using script::CallRecord;
using script::make_signature;
using script::ValueKind;
namespace reg = kelvra::registry;

// `remove` and `play` read their command line into an 80-byte buffer.
constexpr std::size_t kInstallCommandBytes = 80;

// A single SystemRecord, created on first use. The same object is registered as "system" and read
// by installCommand, so scripts that set install_key steer remove and play.
platform::SystemRecord& systemRecord() {
    static platform::SystemRecord record;
    return record;
}

// A text value of `name` under HKEY_LOCAL_MACHINE\<path>, when it fits
// the command buffer with its terminator.
std::optional<std::string> installCommand(std::string_view parent, std::string_view valueName) {
    // Without a registry store there is no command.
    reg::Store* store = registryStore();
    if (store == nullptr) return std::nullopt;
    // Without a program's own key there is nothing to run: an empty name
    // would read the value of the parent key itself.
    const char* installKey = script::valueText(systemRecord().install_key);
    if (installKey == nullptr || *installKey == '\0') return std::nullopt;
    std::string path(parent);
    path.append("\\").append(installKey);
    reg::HKEY key = 0;
    // Opens "<parent>\<install_key>" under HKEY_LOCAL_MACHINE. The key is closed right after the
    // single query.
    if (store->openKey(reg::HKEY_LOCAL_MACHINE, path, &key) != reg::ERROR_SUCCESS) return std::nullopt;
    reg::ValueData value;
    const auto status = store->queryValue(key, valueName, &value);
    store->closeKey(key);
    // Only plain text values (REG_SZ) are accepted.
    if (status != reg::ERROR_SUCCESS || value.type != reg::REG_SZ) return std::nullopt;
    // The stored bytes, terminator included, must fit the 80-byte buffer before anything else is
    // examined.
    if (value.bytes.size() > kInstallCommandBytes) return std::nullopt;
    std::string command(value.bytes.begin(), value.bytes.end());
    // Cuts the text at the first terminator. For example, 80 bytes with a terminator at position
    // 79 give 79 characters, which is accepted. 80 bytes with no terminator give 80 characters,
    // and the next check rejects them.
    if (const auto end = command.find('\0'); end != std::string::npos) command.resize(end);
    // Without its terminator the stored text would need one more byte.
    if (command.size() + 1 > kInstallCommandBytes) return std::nullopt;
    return command;
}

script::Value nativeExec(CallRecord* record) {
    // The window show state defaults to normal when only the command is given.
    const int state = record->arg_count > 1 ? platform::numberArgument(record, 1) : platform::kShowNormal;
    platform::currentPlatform().runProgram(platform::textArgument(record, 0), state);
    return 0;
}

// Runs the program's uninstall command. Nothing happens when none can be read.
script::Value nativeRemove(CallRecord*) {
    if (auto command = installCommand(kUninstallKey, "UnInstallString"))
        platform::currentPlatform().runProgram(*command, platform::kShowNormal);
    return 0;
}

script::Value nativePlay(CallRecord*) {
    // The empty value name reads the default value of the program's App Paths key. installCommand
    // has already refused an empty install_key.
    if (auto command = installCommand(kAppPathsKey, "")) platform::currentPlatform().runProgram(*command, platform::kShowNormal);
    return 0;
}

script::Value nativeExit(CallRecord* record) {
    // Stops the machine that made this call.
    script::stop(record->machine);
    return 0;
}

script::Value nativeMessage(CallRecord* record) {
    // The second argument is the caption and the first is the text.
    platform::currentPlatform().messageBox(platform::textArgument(record, 1), platform::textArgument(record, 0),
                                 platform::kBoxIconInformation);
    return 0;
}

script::Value nativeRemoveKeys(CallRecord* record) {
    reg::Store* store = registryStore();
    // With no store, no keys are removed and the count is 0.
    if (store == nullptr) return script::fromNumber(0);
    std::int32_t deleted = 0;
    for (int i = 0; i < record->arg_count; ++i) {
        // An empty name would be HKEY_LOCAL_MACHINE itself, which the store
        // never deletes; it deletes nothing and does not count.
        const std::string_view name = platform::textArgument(record, i);
        // Only successful deletes count. For example, three names where one is missing give 2.
        if (!name.empty() && store->deleteTree(reg::HKEY_LOCAL_MACHINE, name) == reg::ERROR_SUCCESS) ++deleted;
    }
    return script::fromNumber(deleted);
}

script::Value nativeSetDir(CallRecord* record) {
    const std::string_view text = platform::textArgument(record, 0);
    // An empty name returns 0 and leaves the working folder unchanged.
    if (text.empty()) return script::fromNumber(0);
    std::error_code ec;
    // The name goes through hostPath. The result is 1 on success and 0 on failure.
    std::filesystem::current_path(hostPath(text), ec);
    return script::fromNumber(ec ? 0 : 1);
}

script::Value nativeGetDir(CallRecord* record) {
    std::error_code ec;
    const auto here = std::filesystem::current_path(ec);
    if (ec) return script::fromNumber(0);
    // Writes the working folder, as scriptFolderText renders it, into the string object passed as
    // the first argument.
    platform::objectArgument<platform::StringRecord>(record, 0).assign(scriptFolderText(here));
    return script::fromNumber(1);
}

script::Value nativeGetWinDir(CallRecord* record) {
    // The Windows directory with a trailing backslash.
    std::string text(kelvra::dosdrive::kWindowsDirectory);
    text.push_back('\\');
    platform::objectArgument<platform::StringRecord>(record, 0).assign(text);
    return script::fromNumber(1);
}

script::Value nativeColorDepth(CallRecord*) {
    return script::fromNumber(platform::currentPlatform().colorDepth());
}

script::Value nativeLanguage(CallRecord*) {
    // The number for the user's locale, found through the language table below.
    return script::fromNumber(primaryLanguageOfLocale(userLocale()));
}

script::Value nativeAddArchives(CallRecord* record) {
    // Each name is resolved as the start-up archives are. A failure is printed only in debug mode,
    // and the loop goes on to the next name.
    for (int i = 0; i < record->arg_count; ++i) {
        const std::string_view name = platform::textArgument(record, i);
        std::error_code ec;
        const auto path = std::filesystem::exists(name, ec) ? std::filesystem::path(name) : hostPath(name);
        auto added = file::tree_add(path);
        if (!added && platform::currentPlatform().debugMode())
            std::fprintf(stderr, "ventrix: archive %s not added: %s\n", std::string(name).c_str(),
                         added.error().message.c_str());
    }
    return 0;
}

script::Value nativeVersion(CallRecord*) {
    // One static buffer that the next call overwrites, as scripts expect.
    static std::array<char, 64> buffer{};
    // Copies the presented version text, cut to 63 characters if longer.
    std::snprintf(buffer.data(), buffer.size(), "%.*s", static_cast<int>(kPresentedVersion.size()),
                  kPresentedVersion.data());
    return script::textValue(buffer.data());
}

struct LanguageRow {
    const char* code;
    int primary;
};

// Several codes share a number: "nb", "nn" and "no" give 20, and "hr" and "sr" give 26. Codes not
// listed give 0.
constexpr LanguageRow kLanguages[] = {
    {"ar", 1},  {"bg", 2},  {"ca", 3},  {"zh", 4},  {"cs", 5},  {"da", 6},  {"de", 7},
    {"el", 8},  {"en", 9},  {"es", 10}, {"fi", 11}, {"fr", 12}, {"he", 13}, {"hu", 14},
    {"is", 15}, {"it", 16}, {"ja", 17}, {"ko", 18}, {"nl", 19}, {"nb", 20}, {"nn", 20},
    {"no", 20}, {"pl", 21}, {"pt", 22}, {"ro", 24}, {"ru", 25}, {"hr", 26}, {"sr", 26},
    {"sk", 27}, {"sq", 28}, {"sv", 29}, {"th", 30}, {"tr", 31}, {"ur", 32}, {"id", 33},
    {"uk", 34}, {"be", 35}, {"sl", 36}, {"et", 37}, {"lv", 38}, {"lt", 39}, {"fa", 41},
    {"vi", 42}, {"hy", 43}, {"eu", 45}, {"mk", 47}, {"af", 54}, {"ka", 55}, {"hi", 57},
};

}  // namespace

int primaryLanguageOfLocale(std::string_view locale) {
    // "C" and "POSIX" are the untranslated default, which is English.
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.") return 9;
    std::string code;
    for (char c : locale) {
        // Takes the leading letters, lowercased, up to the first non-letter. For example,
        // "pt_BR.UTF-8" gives "pt" and then 22, and "EN" gives "en".
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    for (const auto& row : kLanguages) {
        if (code == row.code) return row.primary;
    }
    // An unknown code, such as "zz", gives 0.
    return 0;
}

std::string userLocale() {
    // Returns the first variable that is set and non-empty. If none is, the result is empty, which
    // maps to 9 above.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

void registerSystemRoutinesBeforeWindows(script::Registry& r) {
    r.register_routine("exec", nativeExec, ValueKind::none,
                       make_signature(1, 1, {platform::kArgString, platform::kArgNumber, script::kRestNone}));
    r.register_routine("remove", nativeRemove, ValueKind::none, make_signature(0, 0, {script::kRestNone}));
    r.register_routine("play", nativePlay, ValueKind::none, make_signature(0, 0, {script::kRestNone}));
    r.register_routine("exit", nativeExit, ValueKind::none, make_signature(0, 0, {script::kRestNone}));
    r.register_routine("message", nativeMessage, ValueKind::none,
                       make_signature(0, 2, {platform::kArgString, platform::kArgString, script::kRestNone}));
    r.register_routine("remove_keys", nativeRemoveKeys, ValueKind::number,
                       make_signature(1, 1, {platform::kArgString, script::kRestLikeLast}));
    r.register_routine("set_dir", nativeSetDir, ValueKind::number,
                       make_signature(0, 1, {platform::kArgString, script::kRestNone}));
    r.register_routine("get_dir", nativeGetDir, ValueKind::number,
                       make_signature(0, 1, {platform::kStringType, script::kRestNone}));
}

void registerSystemRoutinesAfterWindows(script::Registry& r) {
    r.register_routine("color_depth", nativeColorDepth, ValueKind::number,
                       make_signature(0, 0, {script::kRestNone}));
    r.register_routine("language", nativeLanguage, ValueKind::number, make_signature(0, 0, {script::kRestNone}));
    r.register_routine("get_win_dir", nativeGetWinDir, ValueKind::number,
                       make_signature(0, 1, {platform::kStringType, script::kRestNone}));
    r.register_routine("add_archives", nativeAddArchives, ValueKind::none,
                       make_signature(1, 1, {platform::kArgString, script::kRestLikeLast}));
}

void registerSystemObject(script::Registry& r) {
    // Registers the static record as the object "system". Its install_key property is addressed by
    // offset, so script assignments land in the record installCommand reads.
    r.register_object(platform::kSystemType, "system", &systemRecord());
    r.register_property(platform::kSystemType, "install_key", ValueKind::string, offsetof(platform::SystemRecord, install_key));
}

void registerSystemMethods(script::Registry& r) {
    // version takes no arguments and returns the shared text buffer.
    r.register_method(platform::kSystemType, "version", nativeVersion, ValueKind::string,
                      make_signature(0, 0, {script::kRestNone}));
}

}  // namespace kelvra::ventrix::frontend::app
