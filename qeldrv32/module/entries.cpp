// The module's one export: the driver header with the eight entries, the
// window-hook slot the host may set and the module-wide last-error word.
// Hosts load libqeldrv32.so and call through `qeldrv32_header`; the entries
// check their arguments here and leave the work to the core library.
#include <cstring>
#include <limits>

#include "qeldrv32/core/frame_decoder.h"
#include "qeldrv32/core/frame_format.h"
#include "qeldrv32/core/lookup_table.h"
#include "qeldrv32/core/state_block.h"
#include "qeldrv32/core/writers.h"
#include "qeldrv32/qeldrv32.h"

extern "C" {
// Declared with C linkage and default visibility so dlsym finds it under this exact name; declared
// early because fail() writes to it.
extern __attribute__((visibility("default"))) const QelDriverHeader qeldrv32_header;
}

namespace kelvra::qeldrv32::module {

namespace {

// Luma level written across the whole plane when drawing with kDrawBlank.
constexpr std::uint8_t kBlankLevel = 47;

// Sets the module-wide last-error word, shared by every state block, and returns 0 so entries can
// return it directly; pointer entries add ", nullptr".
std::uint32_t fail(ErrorCode code) {
    qeldrv32_header.lastError = code;
    return 0;
}

// Where a block's own lookup table lies (null when it has none), worked out
// from its header rather than trusted from the stored address.
std::uint8_t* ownTableRegion(void* state) {
    // The table follows header, luma, chroma and work regions, the order DrvCreate lays out. For 8
    // x 4 in mode 5 that is 60 + 32 + 16 + 36 = 144 bytes into the block.
    const core::StateView v = core::viewState(state);
    const RegionSizes sizes = stateRegionSizes(v.width, v.height, v.mode, v.flags);
    if (sizes.table == 0) return nullptr;
    return v.block + kStateHeaderSize + sizes.luma + sizes.chroma + sizes.work;
}

// The masks are stored before any table check, so a call that then fails with kErrNoTable still
// leaves the new masks in the block.
std::uint32_t DrvSetTable(void* state, const void* table, std::uint32_t redMask, std::uint32_t greenMask,
                          std::uint32_t blueMask, std::uint32_t saturation, std::uint32_t reserved) {
    if (!core::isValidState(state)) return fail(kErrBadState);
    if (reserved != 0) return fail(kErrReserved);
    const std::uint32_t mode = core::loadField(state, kOffMode);
    const std::uint32_t flags = core::loadField(state, kOffFlags);
    if (masksOverlap(mode, redMask, greenMask, blueMask)) return fail(kErrMaskOverlap);
    // Mode 2 keeps only the low 16 bits, the same bits masksOverlap compared.
    if (mode == 2) {
        redMask &= 0xFFFF;
        greenMask &= 0xFFFF;
        blueMask &= 0xFFFF;
    }
    core::storeField(state, kOffRedMask, redMask);
    core::storeField(state, kOffGreenMask, greenMask);
    core::storeField(state, kOffBlueMask, blueMask);

    // Only the address is kept, so the caller's table must stay valid for as long as the block
    // draws from it.
    if (flags & kFlagCallerTable) {
        if (!table) return fail(kErrNoTable);
        core::storeTableAddress(state, table);
        return 1;
    }
    const core::TableParameters params{redMask,    greenMask, blueMask, static_cast<const std::uint8_t*>(table),
                                 saturation, (flags & kFlagLumaOnly) != 0};
    // A null region means the block has no table of its own; the build is skipped and the call
    // still succeeds.
    std::uint8_t* region = ownTableRegion(state);
    switch (mode) {
    case 2:
        if (region) core::buildTable16(region, params);
        return 1;
    case 4:
    case 5:
        if (region) core::buildTable32(region, params);
        return 1;
    case 3:
        if (flags & kFlagLumaOnly) return 1;
        if (!table) return fail(kErrNoTable);
        if (region) core::unpackTable8(region, static_cast<const std::uint8_t*>(table));
        return 1;
    default:
        return fail(kErrBadMode);
    }
}

// The host must supply at least stateRegionSizes(...).total bytes. Checks run version, caller
// table, mode, then block. The block is returned whatever DrvSetTable reports; its failures show
// only through DrvGetLastError.
void* DrvCreate(std::uint32_t width, std::uint32_t height, std::uint32_t mode, const void* table,
                std::uint32_t flags, std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask,
                std::uint32_t saturation, std::uint32_t version, void* block) {
    const RegionSizes sizes = stateRegionSizes(width, height, mode, flags);
    if (!core::versionSupported(version)) return fail(kErrBadVersion), nullptr;
    if ((flags & kFlagCallerTable) && !table) return fail(kErrNoTable), nullptr;
    if (mode < 2 || mode > 5) return fail(kErrBadMode), nullptr;
    if (!block) return fail(kErrNoBlock), nullptr;
    // The header holds sizes and offsets in 32 bits; no block can be larger.
    if (sizes.total > std::numeric_limits<std::uint32_t>::max()) return fail(kErrNoBlock), nullptr;

    // Zeroing the whole block also clears both planes and the table address before the header
    // fields are written.
    std::memset(block, 0, static_cast<std::size_t>(sizes.total));
    core::storeField(block, kOffHeaderSize, kStateHeaderSize);
    core::storeField(block, kOffTotalSize, static_cast<std::uint32_t>(sizes.total));
    core::storeField(block, kOffVersion, version);
    core::storeField(block, kOffWidth, width);
    core::storeField(block, kOffHeight, height);
    core::storeField(block, kOffLumaSize, static_cast<std::uint32_t>(sizes.luma));
    core::storeField(block, kOffMode, mode);
    core::storeField(block, kOffRedMask, redMask);
    core::storeField(block, kOffGreenMask, greenMask);
    core::storeField(block, kOffBlueMask, blueMask);
    core::storeField(block, kOffFlags, flags);
    core::storeField(block, kOffLumaPlane, kStateHeaderSize);
    // Offset 0 marks a block with no chroma region (luma-only mode 3).
    core::storeField(block, kOffChromaPlane,
               sizes.chroma ? static_cast<std::uint32_t>(kStateHeaderSize + sizes.luma) : 0);
    // ownTableRegion reads width, height, mode and flags back from the block, so this must follow
    // the stores above.
    core::storeTableAddress(block, sizes.table ? ownTableRegion(block) : nullptr);

    DrvSetTable(block, table, redMask, greenMask, blueMask, saturation, 0);
    return block;
}

std::uint32_t DrvGetMode(const void* state) {
    if (!core::isValidState(state)) return fail(kErrBadState);
    return core::loadField(state, kOffMode);
}

std::uint32_t DrvGetStateSize(const void* state) {
    if (!core::isValidState(state)) return fail(kErrBadState);
    return core::loadField(state, kOffTotalSize);
}

// Refused for caller-table blocks; otherwise may return null when the block has no table of its
// own.
void* DrvGetCTTable(void* state) {
    if (!core::isValidState(state)) return fail(kErrBadState), nullptr;
    if (core::loadField(state, kOffFlags) & kFlagCallerTable) return fail(kErrCallerTable), nullptr;
    return core::loadTableAddress(state);
}

// Returns 1 once decodeFrame has run; `quick` is passed through unchanged.
std::uint32_t DrvDecompress(void* state, void* frame, std::uint32_t quick) {
    if (!core::isValidState(state)) return fail(kErrBadState);
    // Like a missing destination when drawing: nothing to do, no error code.
    if (!frame) return 0;
    core::decodeFrame(core::viewState(state), static_cast<std::uint8_t*>(frame), quick);
    return 1;
}

// Maps mode to the draw format; luma-only mode 3 draws levels directly, with no table or chroma.
bool choosePixelFormat(const core::StateView& v, core::PixelFormat& format) {
    switch (v.mode) {
    case 2: format = core::PixelFormat::Rgb16; return true;
    case 3: format = v.lumaOnly() ? core::PixelFormat::Luma8 : core::PixelFormat::Index8; return true;
    case 4: format = core::PixelFormat::Rgb24; return true;
    case 5: format = core::PixelFormat::Rgb32; return true;
    default: return false;
    }
}

// With kDrawBlank the luma plane is overwritten before drawing, so the blank picture is what gets
// drawn. An unknown mode returns 1 without drawing.
std::uint32_t DrvDrawFrame(void* state, void* destination, std::uint32_t pitch, std::uint32_t drawFlags) {
    if (!core::isValidState(state)) return fail(kErrBadState);
    if (!destination) return 0;
    const core::StateView v = core::viewState(state);
    if (drawFlags & kDrawBlank) {
        if (!v.table) return fail(kErrBadMode);
        std::memset(v.luma, kBlankLevel, v.lumaSize);
    }
    core::DrawJob job;
    if (!choosePixelFormat(v, job.format)) return 1;
    // Only a damaged block lacks the plane or table its format reads.
    if (job.format != core::PixelFormat::Luma8 && (!v.table || !v.chroma)) return 1;
    job.luma = v.luma;
    job.chroma = v.chroma;
    job.table = v.table;
    job.width = v.width;
    job.height = v.height;
    job.destination = static_cast<std::uint8_t*>(destination);
    job.doubleWidth = (drawFlags & kDrawDouble) != 0;
    job.bottomUp = (drawFlags & kDrawBottomUp) != 0;
    // Without kDrawUsePitch the pitch is the width, doubled by kDrawDouble: 320 wide with doubling
    // gives 640.
    job.pitch = (drawFlags & kDrawUsePitch) ? pitch : std::size_t(v.width) * (job.doubleWidth ? 2 : 1);
    // Read at every draw, so a hook the host sets takes effect on the next draw.
    job.hook = qeldrv32_header.windowHook;
    core::drawPicture(job);
    return 1;
}

// Success paths never write the word, so it keeps the most recent failure from any entry and any
// block.
std::uint32_t DrvGetLastError() { return qeldrv32_header.lastError; }

}  // namespace

}  // namespace kelvra::qeldrv32::module

namespace module = kelvra::qeldrv32::module;

// Initialisers follow the struct's field order. The hook starts null (default rule) and the error
// starts at kErrNone; both are mutable, so they can change in this const object.
const QelDriverHeader qeldrv32_header = {
    kelvra::qeldrv32::kHeaderMagic, &module::DrvCreate,     &module::DrvGetMode,   &module::DrvGetStateSize,
    &module::DrvGetCTTable,         &module::DrvSetTable,   &module::DrvDecompress, &module::DrvDrawFrame,
    &module::DrvGetLastError,       nullptr,                kelvra::qeldrv32::kErrNone,
};
