// Fuzzes the REGEDIT4 reader with whole .reg texts, and the Windows-1252 text
// conversion it stands on in both directions. Beyond "no crash, no UB" it
// checks what the importer relies on: errors name a line that exists, changes
// come in line order with well-formed keys and values, and every name and
// string converts back to the file's 8-bit text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/code_page_1252.h"
#include "common/registry/key_path.h"
#include "common/registry/reg_parse.h"
#include "fuzz/support/invariant.h"

namespace {

using namespace kelvra::registry;
using kelvra::text::utf8ToWindows1252;
using kelvra::text::windows1252ToUtf8;

using kelvra::fuzz::require;

// Every byte means one character, so the trip through UTF-8 is lossless;
// and any UTF-8 the reverse accepts must come back unchanged.
void checkTextConversion(std::string_view bytes) {
    const std::string utf8 = windows1252ToUtf8(bytes);
    const auto back = utf8ToWindows1252(utf8);
    require(back.has_value(), "UTF-8 made from 8-bit text is refused on the way back");
    require(*back == bytes, "8-bit text does not survive the trip through UTF-8");

    if (const auto ansi = utf8ToWindows1252(bytes)) {
        require(ansi->size() <= bytes.size(), "8-bit text longer than the UTF-8 it came from");
        require(windows1252ToUtf8(*ansi) == bytes, "accepted UTF-8 does not survive the trip through 8-bit text");
    }
}

bool isWritableText(std::string_view utf8) { return utf8ToWindows1252(utf8).has_value(); }

std::size_t physicalLines(std::string_view text) {
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    return lines;
}

// "line N: ..." with N no further than the text goes.
void checkError(const std::string& message, std::size_t lines) {
    require(message.rfind("line ", 0) == 0, "error does not start with \"line \"");
    std::size_t pos = 5, digits = 0;
    unsigned long long number = 0;
    while (pos < message.size() && message[pos] >= '0' && message[pos] <= '9' && digits < 19) {
        number = number * 10 + static_cast<unsigned>(message[pos] - '0');
        ++pos, ++digits;
    }
    require(digits > 0, "error has no line number");
    require(message.compare(pos, 2, ": ") == 0, "line number not followed by \": \"");
    require(number <= lines, "error names a line past the end of the text");
}

void checkChanges(const std::vector<RegChange>& changes, std::size_t lines) {
    int previous = 1;  // the header line
    bool inKey = false;
    for (const RegChange& change : changes) {
        require(change.line > previous, "changes out of line order");
        require(static_cast<std::size_t>(change.line) <= lines, "change from a line past the end");
        previous = change.line;
        switch (change.kind) {
        case RegChange::Kind::kOpenKey:
        case RegChange::Kind::kDeleteKey:
            require(change.key.root == HKEY_LOCAL_MACHINE || change.key.root == HKEY_CURRENT_USER,
                    "key under an unknown root");
            require(splitKeyPath(change.key.subKey).has_value(), "key path the store would refuse");
            require(isWritableText(change.key.subKey), "key path not writable as 8-bit text");
            inKey = change.kind == RegChange::Kind::kOpenKey;
            break;
        case RegChange::Kind::kSetValue:
            require(inKey, "value set outside an opened key");
            require(isWritableText(change.name), "value name not writable as 8-bit text");
            break;
        case RegChange::Kind::kDeleteValue:
            require(inKey, "value deleted outside an opened key");
            require(isWritableText(change.name), "value name not writable as 8-bit text");
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkTextConversion(text);

    const std::size_t lines = physicalLines(text);
    const auto changes = parseRegText(text);
    if (!changes) {
        checkError(changes.error().message, lines);
        return 0;
    }
    checkChanges(*changes, lines);
    return 0;
}
