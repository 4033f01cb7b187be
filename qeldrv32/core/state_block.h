// Typed access to a decoder state block: the 60-byte header fields and the
// regions behind them. The block is host memory with no alignment promise,
// so every field goes through byte-order-explicit loads and stores. Used by
// the module's entries and the frame decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/base/byte_reader.h"
#include "qeldrv32/qeldrv32.h"

namespace kelvra::qeldrv32::core {

inline std::uint32_t loadField(const void* block, std::size_t offset) {
    return kelvra::loadUint32LE(static_cast<const std::uint8_t*>(block) + offset);
}
inline void storeField(void* block, std::size_t offset, std::uint32_t value) {
    kelvra::storeUint32LE(static_cast<std::uint8_t*>(block) + offset, value);
}
inline std::uint8_t* loadTableAddress(const void* block) {
    std::uint64_t address = 0;
    const auto* p = static_cast<const std::uint8_t*>(block) + kOffLookupTable;
    for (int i = 0; i < 8; ++i) address |= std::uint64_t(p[i]) << (8 * i);
    return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address));
}
inline void storeTableAddress(void* block, const void* table) {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(table));
    auto* p = static_cast<std::uint8_t*>(block) + kOffLookupTable;
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(address >> (8 * i));
}

inline bool isValidState(const void* state) {
    return state != nullptr && loadField(state, kOffHeaderSize) == kStateHeaderSize;
}

// A decoded view of a valid block's header: dimensions, mode, flags and the
// region pointers (the work buffer sits behind the chroma plane).
struct StateView {
    std::uint8_t* block = nullptr;
    std::uint32_t version = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t mode = 0;
    std::uint32_t flags = 0;
    std::uint8_t* luma = nullptr;
    std::size_t lumaSize = 0;
    std::uint8_t* chroma = nullptr;  // null when the block has no chroma plane
    std::size_t chromaSize = 0;
    std::uint8_t* work = nullptr;
    std::size_t workSize = 0;
    std::uint8_t* table = nullptr;  // null when the state has no lookup table

    bool lumaOnly() const { return (flags & kFlagLumaOnly) != 0; }
};

StateView viewState(void* block);

}  // namespace kelvra::qeldrv32::core
