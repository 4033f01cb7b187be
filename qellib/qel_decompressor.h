// The decompressor front end Sunvel calls: the module's entries with the
// same arguments and results, over libqeldrv32.so loaded once per process,
// plus CreateQelDecompressor, which allocates the state block itself.
//
// The module's last-error word is shared and never cleared, so "nonzero
// after create" cannot tell a failed create from an older failure. This
// front end therefore checks a create's arguments the way the module will
// (its own checks and those of the closing table build) before calling it,
// and keeps its own error word: GetLastErrorQD is 0 after a create that
// succeeded and the failing code after one that did not; a failing call of
// another entry copies the module's word into it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "common/base/result.h"
#include "qeldrv32/host/driver_module.h"

namespace kelvra::qellib {

// Front-end codes beside the module's 1..8.
inline constexpr std::uint32_t kErrNoModule = 100;       // libqeldrv32.so could not be loaded
inline constexpr std::uint32_t kErrNoMemory = 101;       // the block could not be allocated
inline constexpr std::uint32_t kErrBadDimensions = 102;  // a size the decoder does not allow

// The module every call goes through: loaded on first use from
// $QELDRV32_PATH or beside the executable.
kelvra::Result<std::shared_ptr<qeldrv32::host::DriverModule>> decompressorModule();

// A create's arguments as CreateQelDecompressor judges them: the module's
// own checks in its order (with the closing table build), then the
// dimensions. `code` is 0 when the create would succeed (memory aside), else
// the code GetLastErrorQD would give; `message` names the bad value. Every
// host checks create arguments here.
struct CreateCheck {
    std::uint32_t code = 0;
    std::string message;
    explicit operator bool() const { return code != 0; }
};
CreateCheck checkCreateArguments(std::uint32_t width, std::uint32_t height, std::uint32_t mode, const void* table,
                                 std::uint32_t flags, std::uint32_t redMask, std::uint32_t greenMask,
                                 std::uint32_t blueMask, std::uint32_t version);

// What a GetLastErrorQD code means, for messages.
std::string describeDecompressorError(std::uint32_t code);

}  // namespace kelvra::qellib

void* CreateQelDecompressor(std::uint32_t width, std::uint32_t height, std::uint32_t mode, const void* table,
                            std::uint32_t flags, std::uint32_t redMask, std::uint32_t greenMask,
                            std::uint32_t blueMask, std::uint32_t saturation, std::uint32_t version);
void DestroyQelDecompressor(void* state);
std::uint32_t GetModeQD(const void* state);
std::uint32_t GetStateSizeQD(const void* state);
void* GetCTTableQD(void* state);
std::uint32_t SetTableQD(void* state, const void* table, std::uint32_t redMask, std::uint32_t greenMask,
                         std::uint32_t blueMask, std::uint32_t saturation, std::uint32_t reserved);
std::uint32_t DecompressQD(void* state, void* frame, std::uint32_t quick);
std::uint32_t DrawFrameQD(void* state, void* destination, std::uint32_t pitch, std::uint32_t drawFlags);
std::uint32_t GetLastErrorQD();
