// The decompressor front end (see qel_decompressor.h).
#include "qellib/qel_decompressor.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "common/base/byte_reader.h"
#include "qeldrv32/qeldrv32.h"
#include "qeldrv32/validate/frame_validator.h"

namespace qellib {

namespace {

std::atomic<std::uint32_t> g_lastError{0};
constexpr std::size_t kBlockAlignment = 64;

const QelDriverHeader* driver() {
    auto module = decompressorModule();
    return module ? &(*module)->header() : nullptr;
}

bool masksOverlap(std::uint32_t mode, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    if (mode == 3) return false;
    if (mode == 2) {
        red &= 0xFFFF;
        green &= 0xFFFF;
        blue &= 0xFFFF;
    }
    return (red & blue) || (green & red) || (green & blue);
}

// The module's word after a failing call of another entry.
void noteModuleError(const QelDriverHeader& d) { g_lastError = d.DrvGetLastError(); }

bool stateLooksValid(const void* state) {
    return state && kelvra::loadUint32LE(static_cast<const std::uint8_t*>(state)) == qel::kStateHeaderSize;
}

}  // namespace

kelvra::Result<std::shared_ptr<qel::DriverModule>> decompressorModule() {
    static std::mutex lock;
    static std::shared_ptr<qel::DriverModule> module;
    std::lock_guard<std::mutex> guard(lock);
    if (module) return module;
    auto loaded = qel::DriverModule::loadDefault();
    if (!loaded) return loaded.error();
    module = *loaded;
    return module;
}

std::uint32_t createArgumentsError(std::uint32_t mode, const void* table, std::uint32_t flags,
                                   std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask,
                                   std::uint32_t version) {
    // DrvCreate's own checks, in its order (the block is always ours).
    if (version > 4) return qel::kErrBadVersion;
    if ((flags & qel::kFlagCallerTable) && !table) return qel::kErrNoTable;
    if (mode < 2 || mode > 5) return qel::kErrBadMode;
    // Its closing DrvSetTable (reserved argument 0).
    if (masksOverlap(mode, redMask, greenMask, blueMask)) return qel::kErrMaskOverlap;
    if (mode == 3 && !(flags & (qel::kFlagCallerTable | qel::kFlagLumaOnly)) && !table) return qel::kErrNoTable;
    return qel::kErrNone;
}

}  // namespace qellib

void* CreateQelDecompressor(std::uint32_t width, std::uint32_t height, std::uint32_t mode, const void* table,
                            std::uint32_t flags, std::uint32_t redMask, std::uint32_t greenMask,
                            std::uint32_t blueMask, std::uint32_t saturation, std::uint32_t version) {
    using namespace qellib;
    const QelDriverHeader* d = driver();
    if (!d) {
        g_lastError = kErrNoModule;
        return nullptr;
    }
    if (auto code = createArgumentsError(mode, table, flags, redMask, greenMask, blueMask, version)) {
        g_lastError = code;
        return nullptr;
    }
    if (!qel::validateDimensions(width, height)) {
        g_lastError = kErrBadDimensions;
        return nullptr;
    }
    const auto sizes = qel::stateRegionSizes(width, height, mode, flags);
    const std::size_t rounded = (sizes.total + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    void* block = std::aligned_alloc(kBlockAlignment, rounded);
    if (!block) {
        g_lastError = kErrNoMemory;
        return nullptr;
    }
    void* state = d->DrvCreate(width, height, mode, table, flags, redMask, greenMask, blueMask, saturation, version,
                               block);
    if (!state) {
        std::free(block);
        noteModuleError(*d);
        return nullptr;
    }
    g_lastError = qel::kErrNone;
    return state;
}

void DestroyQelDecompressor(void* state) { std::free(state); }

std::uint32_t GetModeQD(const void* state) {
    const QelDriverHeader* d = qellib::driver();
    if (!d) return qellib::g_lastError = qellib::kErrNoModule, 0;
    const auto mode = d->DrvGetMode(state);
    if (!mode) qellib::noteModuleError(*d);
    return mode;
}

std::uint32_t GetStateSizeQD(const void* state) {
    const QelDriverHeader* d = qellib::driver();
    if (!d) return qellib::g_lastError = qellib::kErrNoModule, 0;
    const auto size = d->DrvGetStateSize(state);
    if (!size) qellib::noteModuleError(*d);
    return size;
}

void* GetCTTableQD(void* state) {
    const QelDriverHeader* d = qellib::driver();
    if (!d) return qellib::g_lastError = qellib::kErrNoModule, nullptr;
    void* table = d->DrvGetCTTable(state);
    // 0 is also the answer for a state without a table; only a refused call sets a code.
    if (!table && (!qellib::stateLooksValid(state) ||
                   (kelvra::loadUint32LE(static_cast<const std::uint8_t*>(state) + qel::kOffFlags) &
                    qel::kFlagCallerTable)))
        qellib::noteModuleError(*d);
    return table;
}

std::uint32_t SetTableQD(void* state, const void* table, std::uint32_t redMask, std::uint32_t greenMask,
                         std::uint32_t blueMask, std::uint32_t saturation, std::uint32_t reserved) {
    const QelDriverHeader* d = qellib::driver();
    if (!d) return qellib::g_lastError = qellib::kErrNoModule, 0;
    const auto ok = d->DrvSetTable(state, table, redMask, greenMask, blueMask, saturation, reserved);
    if (!ok) qellib::noteModuleError(*d);
    return ok;
}

std::uint32_t DecompressQD(void* state, void* frame, std::uint32_t quick) {
    const QelDriverHeader* d = qellib::driver();
    if (!d) return qellib::g_lastError = qellib::kErrNoModule, 0;
    const auto ok = d->DrvDecompress(state, frame, quick);
    if (!ok) qellib::noteModuleError(*d);
    return ok;
}

std::uint32_t DrawFrameQD(void* state, void* destination, std::uint32_t pitch, std::uint32_t drawFlags) {
    const QelDriverHeader* d = qellib::driver();
    if (!d) return qellib::g_lastError = qellib::kErrNoModule, 0;
    const auto ok = d->DrvDrawFrame(state, destination, pitch, drawFlags);
    // A null destination fails without a code.
    if (!ok && destination) qellib::noteModuleError(*d);
    return ok;
}

std::uint32_t GetLastErrorQD() { return qellib::g_lastError; }
