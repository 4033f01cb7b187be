// The classic PKWARE DCL entry points that libstorm exports without declaring
// them in its public header. Only the compressed-member decoder (imp_d) and the
// archive builder's encoder call these; the build checks that the library
// really exports both symbols.
#pragma once

#include <cstddef>

extern "C" {

using DclReadFn = unsigned int (*)(char* buffer, unsigned int* size, void* param);
using DclWriteFn = void (*)(char* buffer, unsigned int* size, void* param);

unsigned int explode(DclReadFn readBuffer, DclWriteFn writeBuffer, char* workArea, void* param);

unsigned int implode(DclReadFn readBuffer, DclWriteFn writeBuffer, char* workArea, void* param,
                     unsigned int* literalMode, unsigned int* dictionarySize);
}

namespace kelvra::ventrix::comprsn {

// Result codes of explode and implode.
inline constexpr unsigned int kDclNoError = 0;
inline constexpr unsigned int kDclInvalidDictionarySize = 1;
inline constexpr unsigned int kDclInvalidMode = 2;
inline constexpr unsigned int kDclBadData = 3;
inline constexpr unsigned int kDclAbort = 4;

// Literal modes of an imploded stream (its first byte).
inline constexpr unsigned int kDclBinary = 0;
inline constexpr unsigned int kDclAscii = 1;

// The work area the front end hands to explode for each member: the size the
// original library documents, larger than its 64-bit decompression state.
inline constexpr std::size_t kExplodeWorkAreaSize = 36312;

// implode's state holds pointers, so on 64-bit it outgrows the documented
// 36312 bytes by a few words; give it ample room.
inline constexpr std::size_t kImplodeWorkAreaSize = 65536;

}  // namespace kelvra::ventrix::comprsn
