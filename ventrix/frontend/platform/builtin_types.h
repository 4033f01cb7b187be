// Type codes of the built-in object types, the word-sized record helpers
// their natives share, and the table of record makers behind the object
// factory. Used by the built-in library, by the window types registered from
// ventrix/frontend/windows and by their tests. The window types arrive through
// one call the built-in library makes after registering its own types:
//   void registerWindowTypes(script::Registry&, Platform&, RecordMakers&);
// which registers their properties, methods, routines ("sound", "select_dir"),
// the "avi_player" global, and fills their rows of RecordMakers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "ventrix/script/call_record.h"
#include "ventrix/script/code_list.h"
#include "ventrix/script/registry.h"
#include "ventrix/script/value.h"

namespace kelvra::ventrix::frontend::platform {

inline constexpr std::int32_t kSystemType = 100;
inline constexpr std::int32_t kDialogType = 101;
inline constexpr std::int32_t kButtonType = 102;
inline constexpr std::int32_t kMoviePlayerType = 103;
inline constexpr std::int32_t kNumberType = 104;
inline constexpr std::int32_t kStringType = 105;
inline constexpr std::int32_t kScriptType = 106;
inline constexpr std::int32_t kSlideshowType = 107;
inline constexpr std::int32_t kRegistryType = 108;
inline constexpr std::int32_t kFileType = 109;
inline constexpr std::int32_t kTextType = 110;

inline constexpr std::int32_t kFirstDeclarableType = kDialogType;
inline constexpr std::int32_t kLastDeclarableType = kTextType;

// Value kinds as signature entries.
inline constexpr std::int32_t kArgNumber = script::kindCode(script::ValueKind::number);
inline constexpr std::int32_t kArgString = script::kindCode(script::ValueKind::string);
inline constexpr std::int32_t kArgScript = script::kindCode(script::ValueKind::script);
inline constexpr std::int32_t kArgNone = script::kindCode(script::ValueKind::none);

// Instance records are arrays of script words; a property's offset is its
// field's index times the word size.
constexpr std::int32_t fieldOffset(std::int32_t fieldIndex) {
    return fieldIndex * script::kFieldBytes;
}

// Offset of a word member inside a record struct made only of script::Value.
template <typename Record>
std::int32_t offsetOf(script::Value Record::*member) {
    Record probe{};
    const auto* base = reinterpret_cast<const unsigned char*>(&probe);
    const auto* field = reinterpret_cast<const unsigned char*>(&(probe.*member));
    return static_cast<std::int32_t>(field - base);
}

// The instance a method was called on: argument 0 of its call record.
template <typename Record>
Record& instanceOf(const script::CallRecord* record) {
    return *reinterpret_cast<Record*>(record->arg_values[0]);
}

// An object argument (a `string`, `button` or `text` place) at index i.
template <typename Record>
Record& objectArgument(const script::CallRecord* record, int index) {
    return *reinterpret_cast<Record*>(record->arg_values[index]);
}

inline const char* textArgument(const script::CallRecord* record, int index) {
    return script::valueText(record->arg_values[index]);
}

inline std::int32_t numberArgument(const script::CallRecord* record, int index) {
    return script::toNumber(record->arg_values[index]);
}

// Makes fresh instances with their defaults for the declarable type codes.
// The built-in library fills the rows of its own types; the window types'
// registration fills theirs. The object factory asks this table.
class RecordMakers {
public:
    using Maker = std::function<script::InstanceRecord()>;

    void set(std::int32_t typeCode, Maker maker) {
        if (typeCode >= kFirstDeclarableType && typeCode <= kLastDeclarableType)
            m_makers[index(typeCode)] = std::move(maker);
    }

    // An empty record for codes outside 101..110 or without a maker.
    script::InstanceRecord make(std::int32_t typeCode) const {
        if (typeCode < kFirstDeclarableType || typeCode > kLastDeclarableType ||
            !m_makers[index(typeCode)])
            return script::InstanceRecord(nullptr, [](void*) {});
        return m_makers[index(typeCode)]();
    }

private:
    static std::size_t index(std::int32_t typeCode) {
        return static_cast<std::size_t>(typeCode - kFirstDeclarableType);
    }

    std::array<Maker, kLastDeclarableType - kFirstDeclarableType + 1> m_makers{};
};

}  // namespace kelvra::ventrix::frontend::platform
