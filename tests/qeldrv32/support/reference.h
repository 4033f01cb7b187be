// A plain second reading of the decoder, for the tests to compare the
// optimised paths against: bit-at-a-time tree walk, byte-at-a-time LZ, the
// luma/chroma steps as loops straight from their rules, the table formula
// per entry and a pixel-by-pixel writer with the window countdown.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/qeldrv32/support/stream_builder.h"

namespace kelvra::qeldrv32::test {

std::vector<std::uint8_t> referenceTreeDecode(const std::uint8_t* stream);
Bytes referenceUnpack(const std::uint8_t* stream);

struct RefPicture {
    std::uint32_t width = 0, height = 0, version = 0;
    bool lumaOnly = false;
    Bytes luma;                         // width * height, zero at start
    std::vector<std::uint16_t> chroma;  // (width / 2) * ((height + 1) / 2)
};
RefPicture makeRefPicture(std::uint32_t width, std::uint32_t height, std::uint32_t version, bool lumaOnly);
void referenceDecode(RefPicture& p, Bytes& frame, bool quick);

struct RefTableParams {
    std::uint32_t red = 0, green = 0, blue = 0;
    const std::uint8_t* curve = nullptr;
    std::uint32_t saturation = 255;
    bool lumaOnly = false;
};
std::uint32_t referenceEntry(const RefTableParams& p, unsigned index);

struct RefDraw {
    unsigned bytesPerPixel = 2;
    bool lumaCopy = false;  // 8-bit luma-only: the levels themselves
    bool doubleWidth = false;
    bool bottomUp = false;
    std::size_t pitch = 0;  // in output pixels
};
// Draws into `out` (already sized) at byte offset `at`; `table` holds the
// entries (1, 2 or 4 bytes significant).
void referenceDraw(const RefPicture& p, const std::vector<std::uint32_t>& table, const RefDraw& d, Bytes& out,
                   std::size_t at);

// Offsets from the destination of the addresses an identity hook receives
// for a top-down 8- or 16-bit draw whose destination lies `startMod` bytes
// into a 64 KB window.
std::vector<std::int64_t> referenceHookOffsets(std::uint32_t width, std::uint32_t height, const RefDraw& d,
                                               std::uint32_t startMod);

}  // namespace kelvra::qeldrv32::test
