// The Qel decompressor module's one export: the driver header. A host loads
// libqeldrv32.so, finds `qeldrv32_header` and calls the eight entries through
// it. The module allocates nothing: every decoder lives in a block the host
// supplies, laid out by DrvCreate (offsets below, all fields little-endian).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Window-advance routine: takes the current output address, returns the
// address at which to continue. Null means the module's default rule.
typedef std::uintptr_t (*QelWindowHook)(std::uintptr_t address);

typedef void* (*QelDrvCreate)(std::uint32_t width, std::uint32_t height, std::uint32_t mode,
                              const void* table, std::uint32_t flags, std::uint32_t redMask,
                              std::uint32_t greenMask, std::uint32_t blueMask,
                              std::uint32_t saturation, std::uint32_t version, void* block);
typedef std::uint32_t (*QelDrvGetMode)(const void* state);
typedef std::uint32_t (*QelDrvGetStateSize)(const void* state);
typedef void* (*QelDrvGetCTTable)(void* state);
typedef std::uint32_t (*QelDrvSetTable)(void* state, const void* table, std::uint32_t redMask,
                                        std::uint32_t greenMask, std::uint32_t blueMask,
                                        std::uint32_t saturation, std::uint32_t reserved);
// The frame is not const: version-4 chroma tables are converted in place.
typedef std::uint32_t (*QelDrvDecompress)(void* state, void* frame, std::uint32_t quick);
typedef std::uint32_t (*QelDrvDrawFrame)(void* state, void* destination, std::uint32_t pitch,
                                         std::uint32_t drawFlags);
typedef std::uint32_t (*QelDrvGetLastError)();

struct QelDriverHeader {
    std::uint32_t magic;  // always 4
    QelDrvCreate DrvCreate;
    QelDrvGetMode DrvGetMode;
    QelDrvGetStateSize DrvGetStateSize;
    QelDrvGetCTTable DrvGetCTTable;
    QelDrvSetTable DrvSetTable;
    QelDrvDecompress DrvDecompress;
    QelDrvDrawFrame DrvDrawFrame;
    QelDrvGetLastError DrvGetLastError;
    mutable QelWindowHook windowHook;  // set by the host; null = default rule
    mutable std::uint32_t lastError;   // written only by the module
};

}  // extern "C"

namespace kelvra::qeldrv32 {

inline constexpr std::uint32_t kHeaderMagic = 4;
inline constexpr const char* kHeaderSymbol = "qeldrv32_header";

// Decoder state block layout (byte offsets).
inline constexpr std::size_t kStateHeaderSize = 60;  // also the validity mark
inline constexpr std::size_t kOffHeaderSize = 0;
inline constexpr std::size_t kOffTotalSize = 4;
inline constexpr std::size_t kOffVersion = 8;
inline constexpr std::size_t kOffWidth = 12;
inline constexpr std::size_t kOffHeight = 16;
inline constexpr std::size_t kOffLumaSize = 20;
inline constexpr std::size_t kOffMode = 24;
inline constexpr std::size_t kOffRedMask = 28;
inline constexpr std::size_t kOffGreenMask = 32;
inline constexpr std::size_t kOffBlueMask = 36;
inline constexpr std::size_t kOffFlags = 40;
inline constexpr std::size_t kOffLumaPlane = 44;    // offset of the luma plane from the block (60)
inline constexpr std::size_t kOffChromaPlane = 48;  // offset of the chroma plane, 0 = none
inline constexpr std::size_t kOffLookupTable = 52;  // 64-bit address of the table, 0 = none

// State flags.
inline constexpr std::uint32_t kFlagLumaOnly = 1u << 0;
inline constexpr std::uint32_t kFlagCallerTable = 1u << 1;

// Draw flags.
inline constexpr std::uint32_t kDrawBlank = 1u << 0;
inline constexpr std::uint32_t kDrawDouble = 1u << 1;
inline constexpr std::uint32_t kDrawUsePitch = 1u << 2;
inline constexpr std::uint32_t kDrawBottomUp = 1u << 3;

// Last-error codes.
enum ErrorCode : std::uint32_t {
    kErrNone = 0,
    kErrBadMode = 1,
    kErrNoTable = 2,
    kErrNoBlock = 3,
    kErrBadState = 4,
    kErrMaskOverlap = 5,
    kErrReserved = 6,
    kErrBadVersion = 7,
    kErrCallerTable = 8,
};

struct RegionSizes {
    std::uint64_t luma = 0;
    std::uint64_t chroma = 0;
    std::uint64_t work = 0;
    std::uint64_t table = 0;
    std::uint64_t total = 0;
};

// Whether two colour masks share a bit, as DrvSetTable judges them: mode 3
// draws indices and has no masks; mode 2 keeps only their low 16 bits.
constexpr bool masksOverlap(std::uint32_t mode, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    if (mode == 3) return false;
    if (mode == 2) {
        red &= 0xFFFF;
        green &= 0xFFFF;
        blue &= 0xFFFF;
    }
    return (red & blue) || (green & red) || (green & blue);
}

// The block size DrvCreate will lay out; hosts allocate this much first.
constexpr RegionSizes stateRegionSizes(std::uint32_t width, std::uint32_t height, std::uint32_t mode,
                                       std::uint32_t flags) {
    RegionSizes s;
    s.luma = std::uint64_t(width) * height;
    bool lumaOnly8 = mode == 3 && (flags & kFlagLumaOnly);
    s.chroma = lumaOnly8 ? 0 : 2ull * (width / 2) * ((std::uint64_t(height) + 1) / 2);
    s.work = s.luma + 4;
    if (!(flags & kFlagCallerTable) && !lumaOnly8) {
        s.table = mode == 2 ? 131072 : mode == 3 ? 65536 : (mode == 4 || mode == 5) ? 262144 : 0;
    }
    s.total = kStateHeaderSize + s.luma + s.chroma + s.work + s.table;
    return s;
}

}  // namespace kelvra::qeldrv32
