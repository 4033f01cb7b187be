// Signature construction and call checking.
#include "ventrix/script/signature.h"

#include <algorithm>

namespace kelvra::ventrix::script {

Signature make_signature(int flag, int minArgs, std::initializer_list<std::int32_t> types) {
    Signature signature;
    // Only flag 1 allows more arguments than min_args; every other value is taken as 0.
    signature.more_allowed = flag == 1 ? 1 : 0;
    signature.min_args = static_cast<std::int16_t>(minArgs);
    // Every place starts as none, so a list without a terminator leaves the rest none.
    signature.types.fill(kindCode(ValueKind::none));
    int place = 0;
    for (std::int32_t type : types) {
        if (place >= kMaxArguments) break;
        if (type == kRestNone) break;
        if (type == kRestLikeLast) {
            // With the terminator first, nothing precedes it and every place stays none. Example:
            // {1, kRestLikeLast} makes all sixteen places string.
            std::int32_t last = place > 0 ? signature.types[place - 1] : kindCode(ValueKind::none);
            std::fill(signature.types.begin() + place, signature.types.end(), last);
            break;
        }
        signature.types[place++] = type;
    }
    return signature;
}

int check_arguments(const Signature& signature, int count, std::span<const std::int32_t> kinds) {
    if (count > kMaxArguments) return kTooManyArguments;
    // Without more_allowed the count must equal min_args exactly. With it, any count from min_args
    // to 16 passes.
    if (count < signature.min_args || (signature.more_allowed == 0 && count != signature.min_args)) {
        return kWrongArgumentCount;
    }
    // Only places with both a counted argument and a supplied kind are compared; extra kinds
    // beyond count are ignored.
    int checked = std::min<int>(count, static_cast<int>(kinds.size()));
    for (int i = 0; i < checked; ++i) {
        if (kinds[i] != signature.types[i]) return kWrongArgumentType;
    }
    return kArgumentsOk;
}

}  // namespace kelvra::ventrix::script
