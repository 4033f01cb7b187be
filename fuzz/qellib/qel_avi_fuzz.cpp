// libFuzzer entry for the movie reader: any bytes go through the AVI reader
// and the WAV reader; a movie they accept is then read frame by frame as the
// stream handler does (each frame through the frame validator) and its
// sound, palettes and packed tables are touched in full.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/lz/lz.h"
#include "qeldrv32/validate/frame_validator.h"
#include "qellib/avi_reader.h"
#include "qellib/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so that any read past the end is caught.
    const std::vector<std::uint8_t> file(data, data + size);
    if (auto wave = kelvra::qellib::readWave(file); wave) {
        volatile std::uint8_t sink = 0;
        for (std::size_t i = 0; i < wave->dataSize; i += 97) sink = sink + file[wave->dataOffset + i];
    }
    auto info = kelvra::qellib::readQelAvi(file);
    if (!info) return 0;
    kelvra::qeldrv32::validate::FrameValidator validator(kelvra::qeldrv32::validate::FrameParams::forState(info->width, info->height, info->version, 0));
    volatile std::uint32_t sum = 0;
    for (std::uint32_t f = 0; f < info->frameCount(); ++f) {
        const auto& chunk = info->video[f];
        if (validator.check(file.data() + chunk.offset, chunk.size)) sum = sum + file[chunk.offset + chunk.size - 1];
        if (!info->audio.empty()) sum = sum + file[info->audio[f].offset + info->audio[f].size - 1];
    }
    std::vector<std::uint8_t> table;
    for (const auto& packed : info->lookups) {
        const auto result = kelvra::lz::unpackToVector(packed, kelvra::qellib::kLookupTableSize, table);
        if (!result.ok() || table.size() != kelvra::qellib::kLookupTableSize) __builtin_trap();
    }
    for (const auto& palette : info->palettes) sum = sum + palette[kelvra::qellib::kPaletteFlagByte];
    return 0;
}
