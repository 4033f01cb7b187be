// Frame layout walking for DrvDecompress (see frame_decoder.h).
#include "qeldrv32/core/frame_decoder.h"

#include <algorithm>

#include "qeldrv32/core/chroma_decoder.h"
#include "qeldrv32/core/frame_format.h"
#include "qeldrv32/core/luma_decoder.h"
#include "qeldrv32/core/packed_stream.h"
#include "qeldrv32/core/tree_decoder.h"

namespace kelvra::qeldrv32::core {

namespace {

inline std::uint32_t word32(const std::uint8_t* p) { return kelvra::loadUint32LE(p); }

// The block holds a 16-bit mode word (nonzero selects full mode), a 16-bit table count and count
// 16-bit table entries, then the packed index stream. So with count 3 the stream starts at block +
// 10. Both apply calls get the table from its count word at block + 2 on.
void decodeChroma(const StateView& state, std::uint8_t* block) {
    const bool fullMode = kelvra::loadUint16LE(block) != 0;
    const std::uint32_t count = kelvra::loadUint16LE(block + 2);
    // Version-4 tables are rewritten in place before any use, which is why the frame pointer is
    // not const.
    if (state.version == kConvertedChromaVersion) convertVersion4Table(block + 4, count);
    const std::uint8_t* indexStream = block + 4 + 2 * std::size_t(count);
    // n is the number of index bytes actually unpacked, never more than workSize, and only full
    // mode is told it.
    const std::size_t n = unpackStream(indexStream, state.work, state.workSize);
    const ChromaPlane plane{state.chroma, state.width, state.height};
    if (fullMode) {
        applyFullChroma(plane, block + 2, state.work, n);
    } else if (std::size_t(state.height / 4) * (state.width / 4) <= state.workSize) {
        applyBlockChroma(plane, block + 2, state.work);
    }
}

// Each row takes width / 2 symbols, so an odd width of 5 gives 2 per row.
std::size_t lumaSymbolCount(const StateView& state) {
    return std::size_t(state.height) * (state.width / 2);
}

// The expected count only bounds the tree decoder's reading ahead. The symbols land in the work
// buffer that the luma step then reads.
bool decodeSymbols(const StateView& state, const std::uint8_t* stream) {
    if (state.width < 2 || lumaSymbolCount(state) > state.workSize) return false;
    treeDecode(stream, state.work, state.workSize, lumaSymbolCount(state));
    return true;
}

// The section starts with a 32-bit refinement offset, relative to the section, and the symbol
// stream follows at +4. The refinement stream is unpacked only after the luma pass, because it
// overwrites the symbols in the work buffer.
void intraLuma(const StateView& state, const std::uint8_t* section, bool refine) {
    if (!decodeSymbols(state, section + 4)) return;
    decodeIntraLuma(state.luma, state.width, state.height, state.work);
    const std::uint32_t refinement = word32(section);
    if (!refine || refinement == 0) return;
    const std::size_t n = unpackStream(section + refinement, state.work, state.workSize);
    applyRefinements(state.luma, state.lumaSize, state.work, nullptr, n);
}

// Two 32-bit refinement offsets come first, then the symbols at +8; a zero first offset means no
// refinement at all.
void deltaLuma(const StateView& state, const std::uint8_t* section, bool refine) {
    if (!decodeSymbols(state, section + 8)) return;
    decodeDeltaLuma(state.luma, state.width, state.height, state.work);
    const std::uint32_t first = word32(section);
    if (!refine || first == 0) return;
    const std::uint32_t second = word32(section + 4);
    const std::size_t n = unpackStream(section + first, state.work, state.workSize);
    if (second == 0) {
        applyRefinements(state.luma, state.lumaSize, state.work, nullptr, n);
        return;
    }
    // The second stream is unpacked behind the first so both sit in the work buffer at once. Since
    // n <= workSize, room cannot wrap.
    std::uint8_t* behind = state.work + n;
    const std::size_t room = state.workSize - n;
    unpackStream(section + second, behind, room);
    // Well-formed streams are equally long and fit together; the bound only
    // keeps the second stream's reads inside the work buffer.
    applyRefinements(state.luma, state.lumaSize, state.work, behind, std::min(n, room));
}

}  // namespace

// The frame holds a 32-bit luma kind (0 means intra, anything else delta) and a 32-bit chroma
// offset counted from frame + 4, and the luma section starts at frame + 8. Chroma runs first; both
// steps reuse the same work buffer.
void decodeFrame(const StateView& state, std::uint8_t* frame, std::uint32_t quick) {
    const std::uint32_t lumaKind = word32(frame);
    const std::uint32_t chromaOffset = word32(frame + 4);
    if (!state.lumaOnly() && chromaOffset != 0 && state.chroma != nullptr)
        decodeChroma(state, frame + 4 + chromaOffset);
    // quick = 1 turns refine off; quick = 2 keeps it on.
    const bool refine = (quick & 1) == 0;
    if (lumaKind == 0) {
        intraLuma(state, frame + 8, refine);
    } else {
        deltaLuma(state, frame + 8, refine);
    }
}

}  // namespace kelvra::qeldrv32::core
