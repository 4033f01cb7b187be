// The script language's value model: a value is one untyped machine word
// whose meaning only the compiler knows, from its ValueKind. Numbers keep
// signed 32-bit semantics and are stored sign-extended. Used everywhere in
// the script language and by every native of the built-in library.
#pragma once

#include <cstdint>

namespace kelvra::ventrix::script {

using Value = std::intptr_t;

// `number`, `string`, `script`, `none`, or a declared object's type code.
enum class ValueKind : std::int32_t { number = 0, string = 1, script = 2, none = 3 };

inline constexpr ValueKind kindOfType(std::int32_t typeCode) { return ValueKind{typeCode}; }
inline constexpr std::int32_t kindCode(ValueKind kind) { return static_cast<std::int32_t>(kind); }

// Numbers travel as sign-extended words; the low 32 bits are the number.
inline constexpr Value fromNumber(std::int32_t number) { return static_cast<Value>(number); }
inline constexpr std::int32_t toNumber(Value value) { return static_cast<std::int32_t>(value); }

// Word size of one instance field, so a property's byte offset is index * kFieldBytes.
inline constexpr std::int32_t kFieldBytes = static_cast<std::int32_t>(sizeof(Value));

}  // namespace kelvra::ventrix::script
