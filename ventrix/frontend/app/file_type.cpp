// `file` objects over C stdio streams. Paths go through the DOS drives and
// case-insensitive names; lines are read as Windows text mode reads them
// (CR-LF becomes LF), so files from a CD read the same on both.
#include "ventrix/frontend/app/file_type.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <string_view>

#include "ventrix/frontend/app/app_services.h"
#include "ventrix/frontend/platform/builtin_types.h"
#include "ventrix/frontend/platform/records.h"
#include "ventrix/frontend/windows/directory_creation.h"
#include "ventrix/script/signature.h"

namespace kelvra::ventrix::frontend::app {
namespace {

using script::CallRecord;
using script::make_signature;
using script::ValueKind;

// `readline` reads at most 127 characters into a buffer of 128 bytes.
constexpr std::size_t kLineBytes = 128;

std::FILE* streamOf(const platform::FileRecord& f) { return reinterpret_cast<std::FILE*>(f.stream); }

script::Value result(bool ok) { return script::fromNumber(ok ? 1 : 0); }

script::Value openWith(CallRecord* record, const char* mode, bool makeFolders) {
    auto& f = platform::instanceOf<platform::FileRecord>(record);
    if (f.stream != 0) return result(false);
    const std::string_view name = platform::textArgument(record, 1);
    if (name.empty()) return result(false);
    const auto path = hostPath(name);
    // A folder opens for reading on this system but never on Windows.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return result(false);
    std::FILE* stream = std::fopen(path.c_str(), mode);
    if (stream == nullptr && makeFolders &&
        windows::createPathDirectories(name, [](std::string_view p) { return hostPath(p); }))
        stream = std::fopen(hostPath(name).c_str(), mode);
    f.stream = reinterpret_cast<script::Value>(stream);
    return result(stream != nullptr);
}

script::Value nativeOpen(CallRecord* record) { return openWith(record, "r", false); }
script::Value nativeCreate(CallRecord* record) { return openWith(record, "w", true); }

script::Value nativeClose(CallRecord* record) {
    auto& f = platform::instanceOf<platform::FileRecord>(record);
    if (f.stream != 0) std::fclose(streamOf(f));
    f.stream = 0;
    return 0;
}

script::Value nativeWritestr(CallRecord* record) {
    const auto& f = platform::instanceOf<platform::FileRecord>(record);
    if (f.stream == 0) return result(false);
    bool any = false;
    for (int i = 1; i < record->arg_count; ++i) {
        if (std::fputs(platform::textArgument(record, i), streamOf(f)) >= 0) any = true;
    }
    return result(any);
}

// One line as a Windows text-mode stream gives it: each CR-LF read as LF
// first, then at most kLineBytes - 1 characters, the newline included when
// it fits. Returns the length; 0 at the end of the file.
std::size_t readTextLine(std::FILE* stream, char (&line)[kLineBytes]) {
    std::size_t length = 0;
    while (length < kLineBytes - 1) {
        int c = std::getc(stream);
        if (c == EOF) break;
        if (c == '\r') {
            const int next = std::getc(stream);
            if (next == '\n') c = '\n';
            else if (next != EOF) std::ungetc(next, stream);
        }
        line[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    line[length] = '\0';
    return length;
}

script::Value nativeReadline(CallRecord* record) {
    const auto& f = platform::instanceOf<platform::FileRecord>(record);
    if (f.stream == 0) return result(false);
    char line[kLineBytes];
    const std::size_t length = readTextLine(streamOf(f), line);
    if (length == 0) {
        // End of file leaves the string as it was; only a read error fails.
        return result(!std::ferror(streamOf(f)));
    }
    auto& s = platform::objectArgument<platform::StringRecord>(record, 1);
    s.reserve(kLineBytes);
    s.assign(std::string_view(line, length));
    return result(true);
}

}  // namespace

void registerFileMethods(script::Registry& r) {
    const auto oneText = make_signature(0, 1, {platform::kArgString, script::kRestNone});
    r.register_method(platform::kFileType, "open", nativeOpen, ValueKind::number, oneText);
    r.register_method(platform::kFileType, "create", nativeCreate, ValueKind::number, oneText);
    r.register_method(platform::kFileType, "close", nativeClose, ValueKind::none, make_signature(0, 0, {script::kRestNone}));
    r.register_method(platform::kFileType, "writestr", nativeWritestr, ValueKind::number,
                      make_signature(1, 1, {platform::kArgString, script::kRestLikeLast}));
    r.register_method(platform::kFileType, "readline", nativeReadline, ValueKind::number,
                      make_signature(0, 1, {platform::kStringType, script::kRestNone}));
}

}  // namespace kelvra::ventrix::frontend::app
