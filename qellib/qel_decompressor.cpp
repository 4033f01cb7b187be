// The decompressor front end (see qel_decompressor.h).
#include "qellib/qel_decompressor.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "common/base/byte_reader.h"
#include "qeldrv32/core/frame_format.h"
#include "qeldrv32/qeldrv32.h"
#include "qeldrv32/validate/frame_validator.h"

namespace kelvra::qellib {

namespace {

// The front end's own error word, read by GetLastErrorQD; the entries below write it only on
// failure, except a create that succeeds, which sets it to kErrNone.
std::atomic<std::uint32_t> g_lastError{0};
// State blocks start on 64-byte boundaries; the size is rounded up to a multiple of this because
// std::aligned_alloc requires it.
constexpr std::size_t kBlockAlignment = 64;

// The loaded module's entry table, or null when the module cannot be loaded; every wrapper below
// then reports kErrNoModule.
const QelDriverHeader* driver() {
    auto module = decompressorModule();
    return module ? &(*module)->header() : nullptr;
}

std::string num(std::uint64_t v) { return std::to_string(v); }

// The module's word after a failing call of another entry.
void noteModuleError(const QelDriverHeader& d) { g_lastError = d.DrvGetLastError(); }

// A state passes only when it is non-null and its first little-endian 32-bit word equals the state
// header size.
bool stateLooksValid(const void* state) {
    return state && kelvra::loadUint32LE(static_cast<const std::uint8_t*>(state)) == qeldrv32::kStateHeaderSize;
}

}  // namespace

// The mutex makes concurrent first calls load only once. A failed load is not cached, so the next
// call tries again, while a success is returned from then on.
kelvra::Result<std::shared_ptr<qeldrv32::host::DriverModule>> decompressorModule() {
    static std::mutex lock;
    static std::shared_ptr<qeldrv32::host::DriverModule> module;
    std::lock_guard<std::mutex> guard(lock);
    if (module) return module;
    auto loaded = qeldrv32::host::DriverModule::loadDefault();
    if (!loaded) return loaded.error();
    module = *loaded;
    return module;
}

// Checks stop at the first failure, so the code is the one the module would meet first; an
// all-clear result converts to false.
CreateCheck checkCreateArguments(std::uint32_t width, std::uint32_t height, std::uint32_t mode, const void* table,
                                 std::uint32_t flags, std::uint32_t redMask, std::uint32_t greenMask,
                                 std::uint32_t blueMask, std::uint32_t version) {
    // DrvCreate's own checks, in its order (the block is always ours).
    if (!qeldrv32::core::versionSupported(version))
        return {qeldrv32::kErrBadVersion, "version " + num(version) + " is above " + num(qeldrv32::core::kMaxStreamVersion)};
    // The caller-table flag promises a table, so a null table fails here before the mode is looked
    // at.
    if ((flags & qeldrv32::kFlagCallerTable) && !table)
        return {qeldrv32::kErrNoTable, "a caller table (flag bit 1) is missing"};
    if (mode < 2 || mode > 5) return {qeldrv32::kErrBadMode, "mode " + num(mode) + " is outside 2..5"};
    // Its closing DrvSetTable (reserved argument 0).
    if (qeldrv32::masksOverlap(mode, redMask, greenMask, blueMask))
        return {qeldrv32::kErrMaskOverlap, "the colour masks overlap"};
    // Mode 3 without the caller-table or luma-only flag needs a table; a missing caller table has
    // already been refused above.
    if (mode == 3 && !(flags & (qeldrv32::kFlagCallerTable | qeldrv32::kFlagLumaOnly)) && !table)
        return {qeldrv32::kErrNoTable, "mode 3 needs a packed lookup table"};
    // Dimensions are judged last, under the front end's code 102 rather than a module code.
    if (auto dims = qeldrv32::validate::validateDimensions(width, height); !dims) return {kErrBadDimensions, dims.error().message};
    return {};
}

std::string describeDecompressorError(std::uint32_t code) {
    switch (code) {
    case qeldrv32::kErrBadMode: return "mode outside 2 to 5, or a blank without a lookup table (error 1)";
    case qeldrv32::kErrNoTable: return "a required lookup table is missing (error 2)";
    case qeldrv32::kErrNoBlock: return "no state block (error 3)";
    case qeldrv32::kErrBadState: return "not a valid state (error 4)";
    case qeldrv32::kErrMaskOverlap: return "the colour masks overlap (error 5)";
    case qeldrv32::kErrReserved: return "nonzero reserved argument (error 6)";
    case qeldrv32::kErrBadVersion: return "version above " + num(qeldrv32::core::kMaxStreamVersion) + " (error 7)";
    case qeldrv32::kErrCallerTable: return "the lookup table belongs to the caller (error 8)";
    case kErrNoModule: return "the decompressor module could not be loaded (error 100)";
    case kErrNoMemory: return "the state block could not be allocated (error 101)";
    case kErrBadDimensions: return "a size the decoder does not allow (error 102)";
    default: return "decompressor error " + num(code);
    }
}

}  // namespace kelvra::qellib

// Steps, in order: find the module, pre-check the arguments, allocate the block, then call
// DrvCreate; any step that fails sets the error word and returns null.
void* CreateQelDecompressor(std::uint32_t width, std::uint32_t height, std::uint32_t mode, const void* table,
                            std::uint32_t flags, std::uint32_t redMask, std::uint32_t greenMask,
                            std::uint32_t blueMask, std::uint32_t saturation, std::uint32_t version) {
    using namespace kelvra::qellib;
    const QelDriverHeader* d = driver();
    if (!d) {
        g_lastError = kErrNoModule;
        return nullptr;
    }
    // Checking first means a refused create leaves this create's code, not the module's older,
    // never-cleared word.
    if (auto problem = checkCreateArguments(width, height, mode, table, flags, redMask, greenMask, blueMask, version)) {
        g_lastError = problem.code;
        return nullptr;
    }
    const auto sizes = kelvra::qeldrv32::stateRegionSizes(width, height, mode, flags);
    // Example: a total of 1000 bytes rounds up to 1024, sixteen 64-byte units.
    const std::size_t rounded = (sizes.total + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    void* block = std::aligned_alloc(kBlockAlignment, rounded);
    if (!block) {
        g_lastError = kErrNoMemory;
        return nullptr;
    }
    // DrvCreate lays the state out in the block handed to it; a null result is its refusal.
    void* state = d->DrvCreate(width, height, mode, table, flags, redMask, greenMask, blueMask, saturation, version,
                               block);
    if (!state) {
        // The block is freed before the module's word is copied, so a failed create keeps no
        // memory.
        std::free(block);
        noteModuleError(*d);
        return nullptr;
    }
    g_lastError = kelvra::qeldrv32::kErrNone;
    return state;
}

void DestroyQelDecompressor(void* state) { std::free(state); }

std::uint32_t GetModeQD(const void* state) {
    const QelDriverHeader* d = kelvra::qellib::driver();
    // The comma expression stores kErrNoModule and returns 0; the other wrappers do the same with
    // their own failure value.
    if (!d) return kelvra::qellib::g_lastError = kelvra::qellib::kErrNoModule, 0;
    const auto mode = d->DrvGetMode(state);
    // Zero is the failure answer for a mode, so only then is the module's word copied.
    if (!mode) kelvra::qellib::noteModuleError(*d);
    return mode;
}

std::uint32_t GetStateSizeQD(const void* state) {
    const QelDriverHeader* d = kelvra::qellib::driver();
    if (!d) return kelvra::qellib::g_lastError = kelvra::qellib::kErrNoModule, 0;
    const auto size = d->DrvGetStateSize(state);
    if (!size) kelvra::qellib::noteModuleError(*d);
    return size;
}

void* GetCTTableQD(void* state) {
    const QelDriverHeader* d = kelvra::qellib::driver();
    if (!d) return kelvra::qellib::g_lastError = kelvra::qellib::kErrNoModule, nullptr;
    // A null table is taken as a refusal only when the state fails the header check or its flags
    // word at kOffFlags has the caller-table bit set.
    void* table = d->DrvGetCTTable(state);
    // 0 is also the answer for a state without a table; only a refused call sets a code.
    if (!table && (!kelvra::qellib::stateLooksValid(state) ||
                   (kelvra::loadUint32LE(static_cast<const std::uint8_t*>(state) + kelvra::qeldrv32::kOffFlags) &
                    kelvra::qeldrv32::kFlagCallerTable)))
        kelvra::qellib::noteModuleError(*d);
    return table;
}

std::uint32_t SetTableQD(void* state, const void* table, std::uint32_t redMask, std::uint32_t greenMask,
                         std::uint32_t blueMask, std::uint32_t saturation, std::uint32_t reserved) {
    const QelDriverHeader* d = kelvra::qellib::driver();
    if (!d) return kelvra::qellib::g_lastError = kelvra::qellib::kErrNoModule, 0;
    // Zero means failure; only then is the module's word copied, so GetLastErrorQD reports it
    // afterwards.
    const auto ok = d->DrvSetTable(state, table, redMask, greenMask, blueMask, saturation, reserved);
    if (!ok) kelvra::qellib::noteModuleError(*d);
    return ok;
}

std::uint32_t DecompressQD(void* state, void* frame, std::uint32_t quick) {
    const QelDriverHeader* d = kelvra::qellib::driver();
    if (!d) return kelvra::qellib::g_lastError = kelvra::qellib::kErrNoModule, 0;
    const auto ok = d->DrvDecompress(state, frame, quick);
    if (!ok) kelvra::qellib::noteModuleError(*d);
    return ok;
}

std::uint32_t DrawFrameQD(void* state, void* destination, std::uint32_t pitch, std::uint32_t drawFlags) {
    const QelDriverHeader* d = kelvra::qellib::driver();
    if (!d) return kelvra::qellib::g_lastError = kelvra::qellib::kErrNoModule, 0;
    const auto ok = d->DrvDrawFrame(state, destination, pitch, drawFlags);
    // A null destination fails without a code.
    if (!ok && destination) kelvra::qellib::noteModuleError(*d);
    return ok;
}

// Reads the front end's word; the module's own word is reached only through the copies made above.
std::uint32_t GetLastErrorQD() { return kelvra::qellib::g_lastError; }
