// Frame validation: the frame header, the chroma block (table, index stream,
// grid limits) and the luma section (symbol stream, refinement streams), each
// checked against the same limits the decoder assumes.
#include "qeldrv32/validate/frame_validator.h"

#include <algorithm>
#include <string>

#include "common/base/byte_reader.h"
#include "qeldrv32/core/frame_format.h"
#include "qeldrv32/qeldrv32.h"
#include "qeldrv32/validate/stream_checks.h"

namespace kelvra::qeldrv32::validate {

namespace {

using validate::FrameBytes;

constexpr std::uint64_t kMaxPlaneBytes = 0x7FFFFFFFull;  // keeps every state size within 32 bits

std::string num(std::uint64_t v) { return std::to_string(v); }

// Formats the first out-of-range literal the walk noted, with its place counted in unpacked
// output: badValue 9 at badPosition 40 with low 1 and 8 entries reads "index 9 at position 40 is
// outside 1..8".
std::string indexError(const validate::LzMeasure& m, unsigned low, unsigned entries) {
    return "chroma: index " + num(m.badValue) + " at position " + num(m.badPosition) + " is outside " + num(low) +
           ".." + num(entries);
}

// Holds one frame and the parameters for one run; m_p is a reference, so the parameters must
// outlive the Check, which check() ensures by running a temporary inside one expression.
class Check {
public:
    Check(const FrameParams& p, FrameBytes f) : m_p(p), m_f(f) {}

    kelvra::Status run();

private:
    kelvra::Status chroma(std::uint64_t start);
    kelvra::Status intraLuma();
    kelvra::Status deltaLuma();
    kelvra::Status refinements(std::uint64_t first, std::uint64_t second, bool two);
    std::uint32_t word(std::uint64_t at) const { return kelvra::loadUint32LE(m_f.data + at); }
    std::uint64_t likelyEnd(std::uint64_t start) const;
    // One luma symbol per pixel pair: a 320 x 240 picture gives 76800 / 2 = 38400. The product is
    // taken in size_t, so it cannot wrap at 32 bits.
    std::size_t symbolCount() const { return std::size_t(m_p.width) * m_p.height / 2; }

    const FrameParams& m_p;
    FrameBytes m_f;
};

// Dimensions come first because symbolCount and the chroma grids rely on them, and the 8-byte size
// check comes before word(0) and word(4) are read. Word 0 picks intra (0) or delta luma; word 4 is
// the chroma block's offset from byte 4, and 0 or the luma-only flag skips the chroma block, which
// is otherwise checked before the luma section.
kelvra::Status Check::run() {
    if (auto dims = validateDimensions(m_p.width, m_p.height); !dims) return dims;
    if (!core::versionSupported(m_p.version))
        return kelvra::makeError("version " + num(m_p.version) + " is above " + num(core::kMaxStreamVersion));
    // The extra byte also keeps workSize - n->produced in refinements above zero, since the first
    // refinement stream may produce at most symbolCount bytes.
    if (m_p.workSize < symbolCount() + 1)
        return kelvra::makeError("work buffer of " + num(m_p.workSize) + " bytes cannot hold " +
                                 num(symbolCount()) + " symbols");
    if (m_f.size < 8) return kelvra::makeError("frame of " + num(m_f.size) + " bytes is shorter than its 8-byte header");
    const std::uint32_t chromaOffset = word(4);
    if (!(m_p.flags & kFlagLumaOnly) && chromaOffset != 0) {
        if (auto s = chroma(4ull + chromaOffset); !s) return s;
    }
    return word(0) == 0 ? intraLuma() : deltaLuma();
}

// The block starts with a 16-bit mode word (0 means block mode) and a 16-bit entry count, then
// that many 2-byte table entries, then the LZ index stream, which is walked with the whole work
// buffer as its capacity.
kelvra::Status Check::chroma(std::uint64_t start) {
    if (start + 4 > m_f.size)
        return kelvra::makeError("chroma: block at offset " + num(start) + " lies outside the " + num(m_f.size) +
                                 "-byte frame");
    const bool blockMode = kelvra::loadUint16LE(m_f.data + start) == 0;
    const unsigned entries = kelvra::loadUint16LE(m_f.data + start + 2);
    if (entries > core::kMaxChromaEntries)
        return kelvra::makeError("chroma: entry count " + num(entries) + " is above " + num(core::kMaxChromaEntries));
    // With start 100 and 3 entries the index stream begins at 100 + 4 + 6 = 110; the 64-bit sum
    // cannot wrap.
    const std::uint64_t indexStart = start + 4 + 2ull * entries;
    if (indexStart > m_f.size)
        return kelvra::makeError("chroma: table of " + num(entries) + " entries runs past the frame end");
    // Block mode lets 0 keep a block; full mode needs a table entry everywhere.
    const unsigned low = blockMode ? 0 : 1;
    // With 0 entries in full mode the range 1..0 is empty, so any literal fails the range check.
    auto n = validate::measureLzStream(m_f, indexStart, m_p.workSize, "chroma index stream", low, entries,
                                      likelyEnd(indexStart));
    if (!n) return n.error();
    if (blockMode) {
        const std::uint32_t rows = m_p.height / 4;
        if (rows < 1 || rows > core::kMaxBlockRows)
            return kelvra::makeError("chroma: block mode needs 1 to " + num(core::kMaxBlockRows) +
                                     " rows of blocks, height " + num(m_p.height) + " gives " + num(rows));
        // One index per 4 x 4 block: 320 x 240 gives 60 rows of 80, so 4800 indices; the width is
        // already a multiple of 4.
        const std::size_t grid = std::size_t(rows) * (m_p.width / 4);
        if (n->produced != grid)
            return kelvra::makeError("chroma: block mode index stream holds " + num(n->produced) +
                                     " indices, needs " + num(grid));
    } else {
        // One index per 2 x 2 block, with the rows rounded up: 320 x 240 gives 160 x 120 = 19200,
        // and a height of 5 gives 3 rows.
        const std::size_t words = std::size_t(m_p.width / 2) * ((m_p.height + 1) / 2);
        if (n->produced != words)
            return kelvra::makeError("chroma: full mode index stream holds " + num(n->produced) +
                                     " indices, needs " + num(words));
    }
    // A wrong count is reported ahead of an out-of-range index; the walk keeps only the first bad
    // literal.
    if (n->outOfRange) return kelvra::makeError(indexError(*n, low, entries));
    return kelvra::success();
}

// Where the stream starting at `start` should end if the offsets are
// honest: at the first section that follows it. Only a hint for the walks.
std::uint64_t Check::likelyEnd(std::uint64_t start) const {
    std::uint64_t end = m_f.size;
    auto consider = [&](std::uint64_t section) {
        if (section > start) end = std::min(end, section);
    };
    // Mirrors the condition under which run reads the chroma block.
    if (!(m_p.flags & kFlagLumaOnly) && word(4)) consider(4ull + word(4));
    // Refinement offsets count from byte 8 and are read only when the header holds them; sections
    // at or before start are ignored. With start 16, chroma at 504 and refinements at 308, the
    // hint is 308.
    if (m_f.size >= 12 && word(8)) {
        consider(8ull + word(8));
        const bool delta = word(0) != 0;
        if (delta && m_f.size >= 16 && word(12)) consider(8ull + word(12));
    }
    return end;
}

kelvra::Status Check::intraLuma() {
    // The intra header is three words (delta flag, chroma offset, refinement offset), so the
    // symbol stream starts at byte 12.
    if (m_f.size < 12) return kelvra::makeError("intra luma: frame ends inside the refinement offset");
    auto walk = validate::walkTreeStream(m_f, 12, symbolCount(), "intra luma", likelyEnd(12));
    if (!walk) return walk.error();
    if (walk->firstSymbol >= 32)
        return kelvra::makeError("intra luma: first symbol " + num(walk->firstSymbol) + " is not below 32");
    const std::uint32_t offset = word(8);
    // An offset of 0 means the frame carries no refinement stream.
    return offset ? refinements(8ull + offset, 0, false) : kelvra::success();
}

kelvra::Status Check::deltaLuma() {
    if (m_f.size < 16) return kelvra::makeError("delta luma: frame ends inside the refinement offsets");
    // The delta header adds a second refinement offset, so its symbol stream starts at byte 16.
    auto walk = validate::walkTreeStream(m_f, 16, symbolCount(), "delta luma", likelyEnd(16));
    if (!walk) return walk.error();
    const std::uint32_t first = word(8);
    if (first == 0) return kelvra::success();  // the second offset is not read then
    const std::uint32_t second = word(12);
    // Both offsets count from byte 8; a zero second offset means only the first stream is checked.
    return refinements(8ull + first, 8ull + second, second != 0);
}

// Each refinement byte moves one odd-column level; more bytes than odd
// columns would move bytes past the luma plane, so they are refused too.
kelvra::Status Check::refinements(std::uint64_t first, std::uint64_t second, bool two) {
    const std::size_t targets = symbolCount();
    // A range of 0..255 takes the walk without a literal check; the capacity is the whole work
    // buffer.
    auto n = validate::measureLzStream(m_f, first, m_p.workSize, "refinement stream", 0, 255, likelyEnd(first));
    if (!n) return n.error();
    if (n->produced > targets)
        return kelvra::makeError("refinement stream: " + num(n->produced) + " bytes exceed the " + num(targets) +
                                 " odd-column levels");
    if (!two) return kelvra::success();
    // The decoder unpacks the second stream right behind the first.
    auto m = validate::measureLzStream(m_f, second, m_p.workSize - n->produced, "second refinement stream", 0, 255,
                                      likelyEnd(second));
    if (!m) return m.error();
    if (m->produced != n->produced)
        return kelvra::makeError("second refinement stream: " + num(m->produced) + " bytes, the first has " +
                                 num(n->produced));
    return kelvra::success();
}

}  // namespace

kelvra::Status validateDimensions(std::uint32_t width, std::uint32_t height) {
    if (width < 4 || width % 4 != 0)
        return kelvra::makeError("width " + num(width) + " is not a multiple of 4 of at least 4");
    if (height < 4) return kelvra::makeError("height " + num(height) + " is below 4");
    // The product is formed in 64 bits, so 65536 x 32768 = 2^31 is refused instead of wrapping.
    if (std::uint64_t(width) * height > kMaxPlaneBytes)
        return kelvra::makeError("picture of " + num(width) + " x " + num(height) + " is too large");
    return kelvra::success();
}

// Each call builds a fresh Check, so nothing carries over from one frame to the next; a null frame
// is refused before any byte is read.
kelvra::Status FrameValidator::check(const std::uint8_t* frame, std::size_t size) {
    if (!frame) return kelvra::makeError("no frame");
    return Check(m_params, FrameBytes{frame, size}).run();
}

kelvra::Status validateFrame(const FrameParams& params, const std::uint8_t* frame, std::size_t size) {
    FrameValidator validator(params);
    return validator.check(frame, size);
}

}  // namespace kelvra::qeldrv32::validate
