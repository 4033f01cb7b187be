// Argument signatures of routines and methods, how they are made from a
// short list of types, and how a call's arguments are checked against one.
// Used by the built-in library's registration and by the compiler.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "ventrix/script/value.h"

namespace kelvra::ventrix::script {

inline constexpr int kMaxArguments = 16;

struct Signature {
    std::int16_t min_args = 0;
    std::int16_t more_allowed = 0;
    std::array<std::int32_t, kMaxArguments> types{};  // ValueKind codes or type codes
};

// Terminators of make_signature's type list.
inline constexpr std::int32_t kRestNone = -1;      // every remaining place takes no argument
inline constexpr std::int32_t kRestLikeLast = -2;  // every remaining place repeats the last type

// Types fill the places from the first on; the list ends with a terminator,
// or after sixteen types. A list without terminator leaves the rest `none`.
Signature make_signature(int flag, int minArgs, std::initializer_list<std::int32_t> types);

enum ArgumentCheck : int {
    kArgumentsOk = 0,
    kTooManyArguments = 1,
    kWrongArgumentCount = 2,
    kWrongArgumentType = 3,
};

// kinds holds the arguments' kinds in source order (at most the first 16 are looked at).
int check_arguments(const Signature& signature, int count, std::span<const std::int32_t> kinds);

}  // namespace kelvra::ventrix::script
