// `string` objects: text that grows in the object's own buffer.
#include "ventrix/frontend/app/string_type.h"

#include <cstddef>
#include <cstring>

#include "ventrix/frontend/platform/builtin_types.h"
#include "ventrix/frontend/platform/records.h"
#include "ventrix/script/signature.h"

namespace kelvra::ventrix::frontend::app {
namespace {

using script::CallRecord;
using script::make_signature;
using script::ValueKind;

// The work buffer of `expand`: 260 bytes, so at most 259 characters.
constexpr std::size_t kExpandLimit = 259;
// Only %1 to %9 can refer to an argument, so the tenth to fifteenth arguments are collected but
// never appear in the output.
constexpr int kMaxExpandArguments = 15;

// Builds a new buffer holding the old text, the piece and a terminator. For example, "ab" plus
// "cd" needs 5 bytes. The buffer then replaces the old one.
void appendPiece(platform::StringRecord& s, std::string_view piece) {
    const std::string_view current = s.text();
    const std::size_t size = current.size() + piece.size() + 1;
    char* fresh = new char[size];
    std::memcpy(fresh, current.data(), current.size());
    std::memcpy(fresh + current.size(), piece.data(), piece.size());
    fresh[size - 1] = '\0';
    // Either piece may lie in the old buffer, and other fields may still show it.
    platform::retireText(s.buffer());
    // data and value both point at the new buffer, and capacity counts the terminator.
    s.data = reinterpret_cast<script::Value>(fresh);
    s.capacity = static_cast<script::Value>(size);
    s.value = s.data;
}

script::Value nativeConcat(CallRecord* record) {
    auto& s = platform::instanceOf<platform::StringRecord>(record);
    // Appends each argument from the second onward, in order, each through its own reallocation.
    // Returns the resulting text.
    for (int i = 1; i < record->arg_count; ++i) appendPiece(s, platform::textArgument(record, i));
    return s.value;
}

script::Value nativeSearch(CallRecord* record) {
    const std::string_view text = platform::instanceOf<platform::StringRecord>(record).text();
    const auto at = text.find(platform::textArgument(record, 1));
    // Returns the byte offset of the first match, or -1 when there is none. An empty search text
    // matches at 0.
    return script::fromNumber(at == std::string_view::npos ? -1 : static_cast<std::int32_t>(at));
}

script::Value nativeExpand(CallRecord* record) {
    auto& s = platform::instanceOf<platform::StringRecord>(record);
    std::vector<std::string_view> arguments;
    // Takes the arguments from the second onward, up to the fifteenth.
    for (int i = 1; i < record->arg_count && i <= kMaxExpandArguments; ++i)
        arguments.emplace_back(platform::textArgument(record, i));
    // Replaces the object's text with the expansion. The routine returns 0 whatever the outcome.
    s.assign(expandMarkers(s.text(), arguments));
    return 0;
}

}  // namespace

std::string expandMarkers(std::string_view pattern, const std::vector<std::string_view>& arguments) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size() && out.size() < kExpandLimit; ++i) {
        const char c = pattern[i];
        // Only a '%' followed by a digit from 1 to 9 is a marker. "%0", "%%" and a trailing '%'
        // are copied literally, so "%%1" gives "%" followed by argument 1.
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            // "%3" selects index 2, the third argument. Both characters of the marker are
            // consumed.
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < arguments.size()) out.append(arguments[index]);
            ++i;
            continue;
        }
        out.push_back(c);
    }
    if (out.size() > kExpandLimit) out.resize(kExpandLimit);
    return out;
}

void registerStringProperties(script::Registry& r) {
    // Exposes the value field as a string property, found at its offset in the record.
    r.register_property(platform::kStringType, "value", ValueKind::string, offsetof(platform::StringRecord, value));
}

void registerStringMethods(script::Registry& r) {
    // concat and expand share this signature. Its rest-like-last setting lets more string
    // arguments follow the first.
    const auto oneOrMoreTexts = make_signature(1, 1, {platform::kArgString, script::kRestLikeLast});
    r.register_method(platform::kStringType, "concat", nativeConcat, ValueKind::string, oneOrMoreTexts);
    r.register_method(platform::kStringType, "search", nativeSearch, ValueKind::number,
                      make_signature(0, 1, {platform::kArgString, script::kRestNone}));
    r.register_method(platform::kStringType, "expand", nativeExpand, ValueKind::none, oneOrMoreTexts);
}

}  // namespace kelvra::ventrix::frontend::app
