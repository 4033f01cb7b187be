// Frame assembly: header words, the luma section (refinement offsets, tree
// coded symbols, LZ-packed refinement streams) and the chroma block, with
// every offset counted from where the decoder counts it.
#include "qeldrv32/encode/frame_encoder.h"

#include <algorithm>
#include <string>

#include "common/base/byte_reader.h"
#include "common/base/byte_writer.h"
#include "common/lz/lz.h"
#include "qeldrv32/core/frame_format.h"
#include "qeldrv32/encode/chroma_coder.h"
#include "qeldrv32/encode/luma_coder.h"
#include "qeldrv32/encode/prefix_code.h"

namespace kelvra::qeldrv32::encode {

namespace {


// Splits refinement values into two equally long streams whose bytes sum
// to them, each byte below 64.
void splitRefinements(std::span<const std::uint8_t> values, std::vector<std::uint8_t>& first,
                      std::vector<std::uint8_t>& second) {
    // A value of 7 splits into 3 and 4, so the first stream's byte never exceeds the second's.
    first.resize(values.size());
    second.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        first[i] = static_cast<std::uint8_t>(values[i] / 2);
        second[i] = static_cast<std::uint8_t>(values[i] - first[i]);
    }
}

}  // namespace

// A width that is not a multiple of 4 gives blank planes of width 0, which ok() rejects before any
// encode.
FrameEncoder::FrameEncoder(std::uint32_t width, std::uint32_t height, std::uint32_t version)
    : m_planes(Planes::blank(width % 4 == 0 ? width : 0, height)), m_version(version) {}

kelvra::Status FrameEncoder::ok() const {
    if (m_planes.width < 4 || m_planes.width % 4 != 0)
        return kelvra::makeError("width " + std::to_string(m_planes.width) + " is not a multiple of 4 of at least 4");
    if (m_planes.height < 4) return kelvra::makeError("height " + std::to_string(m_planes.height) + " is below 4");
    if (!core::versionSupported(m_version))
        return kelvra::makeError("version " + std::to_string(m_version) + " is above " +
                                 std::to_string(core::kMaxStreamVersion));
    return kelvra::success();
}

kelvra::Result<std::vector<std::uint8_t>> FrameEncoder::encodeChroma(const Planes& target, ChromaMode mode) {
    ChromaCoding coding;
    if (mode == ChromaMode::Block) {
        // The check comes before the chroma plane is touched, so this error leaves the model as it
        // was.
        if (target.height / 4 > core::kMaxBlockRows)
            return kelvra::makeError("block mode allows at most 256 rows of blocks, height " +
                                     std::to_string(target.height) + " needs more");
        coding = codeBlockChroma(target.chroma, target.width, target.height, m_planes.chroma);
    } else {
        coding = codeFullChroma(target.chroma, m_planes.chroma);
    }
    const auto table = storedChromaTable(coding.table, m_version);
    const auto indices = kelvra::lz::pack(coding.indices);
    std::uint8_t head[4];
    // The chroma block starts with a mode word (0 block, 1 full) and the entry count, then the
    // stored table, then the packed indices.
    kelvra::storeUint16LE(head, coding.blockMode ? 0 : 1);
    kelvra::storeUint16LE(head + 2, static_cast<std::uint16_t>(coding.table.size()));
    std::vector<std::uint8_t> out;
    out.reserve(4 + table.size() + indices.size());
    out.insert(out.end(), head, head + 4);
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), indices.begin(), indices.end());
    return out;
}

kelvra::Result<std::vector<std::uint8_t>> FrameEncoder::encode(const Planes& target, const FrameOptions& options) {
    if (auto status = ok(); !status) return status.error();
    if (target.width != m_planes.width || target.height != m_planes.height ||
        target.luma.size() != m_planes.luma.size() || target.chroma.size() != m_planes.chroma.size())
        return kelvra::makeError("target planes do not match the encoder's dimensions");
    if (options.refinementStreams > 2)
        return kelvra::makeError("at most two refinement streams, not " + std::to_string(options.refinementStreams));

    // Chroma first so a failure leaves the luma model untouched too.
    std::vector<std::uint8_t> chroma;
    // A copy taken so the chroma model can be restored if prefix coding fails after encodeChroma
    // has updated it.
    const auto savedChroma = m_planes.chroma;
    if (options.chroma != ChromaMode::None) {
        auto coded = encodeChroma(target, options.chroma);
        if (!coded) return coded.error();
        chroma = std::move(*coded);
    }

    LumaCoding luma = options.intra ? codeIntraLuma(target.luma, target.width, target.height, m_planes.luma)
                                    : codeDeltaLuma(target.luma, target.width, target.height, m_planes.luma);
    auto tree = encodePrefixStream(luma.symbols);
    if (!tree) {
        m_planes.chroma = savedChroma;
        return tree.error();
    }
    // An intra frame has only one stream offset word, so it carries at most one stream.
    unsigned streams = options.intra ? std::min(options.refinementStreams, 1u) : options.refinementStreams;
    const std::size_t n = usefulRefinementLength(luma.refinements);
    if (n == 0) streams = 0;
    // Whatever is not sent is not applied: bring the model back to the interpolated levels.
    const std::size_t applied = streams ? n : 0;
    // Refinement t changes luma sample 2t + 1 by twice its value, modulo 64. Unsent ones are taken
    // back out so the model matches what the decoder builds. For example, a level of 5 with
    // refinement 3 gives (5 - 6) & 63 = 63.
    for (std::size_t t = applied; t < luma.refinements.size(); ++t) {
        auto& level = m_planes.luma[2 * t + 1];
        level = static_cast<std::uint8_t>((level - 2 * luma.refinements[t]) & 63);
    }

    std::vector<std::uint8_t> first, second;
    std::span<const std::uint8_t> used(luma.refinements.data(), applied);
    if (streams == 2) {
        std::vector<std::uint8_t> a, b;
        splitRefinements(used, a, b);
        first = kelvra::lz::pack(a);
        second = kelvra::lz::pack(b);
    } else if (streams == 1) {
        first = kelvra::lz::pack(used);
    }

    kelvra::ByteWriter out;
    // Word 0 gives the frame type: 0 intra, 1 delta.
    out.writeUint32LE(options.intra ? 0 : 1);
    out.writeUint32LE(0);  // chroma offset, patched below
    const std::size_t headerWords = options.intra ? 4 : 8;
    // Stream offsets are counted from byte 8. An intra header is 12 bytes, so with a 100-byte tree
    // the first stream sits at byte 112 and is stored as 104. A delta header is 16 bytes, so
    // headerWords is 8.
    const std::size_t firstAt = headerWords + tree->size();
    out.writeUint32LE(streams ? static_cast<std::uint32_t>(firstAt) : 0);
    // The second stream follows the first directly; 0 when there is none.
    if (!options.intra) out.writeUint32LE(streams == 2 ? static_cast<std::uint32_t>(firstAt + first.size()) : 0);
    out.writeBytes(*tree);
    out.writeBytes(first);
    out.writeBytes(second);
    // With no chroma the offset word stays 0.
    if (!chroma.empty()) {
        // The chroma offset is counted from byte 4, the offset word itself.
        out.patchUint32LE(4, static_cast<std::uint32_t>(out.size() - 4));
        out.writeBytes(chroma);
    }
    return std::move(out.bytes());
}

}  // namespace kelvra::qeldrv32::encode
