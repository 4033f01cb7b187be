// Decoding and drawing through the module: random valid frame sequences of
// every version and mode against the plain reference (planes and pixels bit
// for bit), and the decode/draw edge cases a host can observe.
#include <random>

#include "common/base/byte_reader.h"
#include "common/lz/lz.h"
#include "tests/qeldrv32/module/module_fixture.h"
#include "tests/qeldrv32/support/reference.h"
#include "tests/qeldrv32/support/stream_builder.h"

namespace kelvra::qeldrv32::module {

namespace {

using qeldrv32::test::Bytes;
using test::ModuleTest;

// Random valid frames for a picture of the given shape.
class FrameMaker {
public:
    // Shares the caller's generator, so the frames follow from the test's seed.
    FrameMaker(std::mt19937& rng, std::uint32_t width, std::uint32_t height, std::uint32_t version)
        : m_rng(rng), m_width(width), m_height(height), m_version(version) {}

    Bytes make(bool intra) {
        qeldrv32::test::FrameParts parts;
        parts.intra = intra;
        const unsigned symbols = 1 + m_rng() % 63;
        const auto tree = qeldrv32::test::randomTree(m_rng, symbols, m_rng() % 4 == 0);
        // One luma symbol per even column per row, h * w / 2 in all.
        std::vector<std::uint8_t> data(std::size_t(m_height) * (m_width / 2));
        for (auto& s : data) s = std::uint8_t(m_rng() % symbols);
        // Intra decoding uses the first symbol as a level without reducing it, so it must be below
        // 32.
        if (intra) data[0] = std::uint8_t(data[0] % 32);
        parts.lumaStream = qeldrv32::test::treeStream(tree, data);
        // Intra frames carry at most one refinement stream, delta frames up to two.
        const unsigned streams = intra ? m_rng() % 2 : m_rng() % 3;
        if (streams > 0) {
            // Up to one byte per odd luma position, and both streams share the same length.
            const std::size_t n = m_rng() % (m_width * m_height / 2 + 1);
            parts.refinement1 = packed(randomBytes(n));
            if (streams == 2) parts.refinement2 = packed(randomBytes(n));
        }
        switch (m_rng() % 3) {
        case 0: break;
        case 1: parts.chroma = chroma(true); break;
        default: parts.chroma = chroma(false); break;
        }
        return qeldrv32::test::assembleFrame(parts);
    }

private:
    Bytes randomBytes(std::size_t n) {
        Bytes b(n);
        const unsigned spread = 1u << (m_rng() % 9);  // from runs of zeros to any byte
        for (auto& v : b) v = std::uint8_t(m_rng() % spread);
        return b;
    }
    Bytes packed(const Bytes& data) {
        // Either LZ packing or a literal stream, so both kinds of input reach the decoder.
        return m_rng() % 2 ? lz::pack(data) : qeldrv32::test::literalStream(data);
    }
    Bytes chroma(bool full) {
        const unsigned k = 1 + m_rng() % 255;
        std::vector<std::uint16_t> table(k);
        // Outside version 4 the entries keep their low six bits clear, leaving the level bits of
        // the table index free; version 4 decoding repacks the entries with those bits clear.
        for (auto& w : table) w = std::uint16_t(m_version == 4 ? m_rng() : m_rng() & 0xFFC0);
        Bytes indices;
        if (full) {
            indices.resize(std::size_t(m_width / 2) * ((m_height + 1) / 2));
            // Full-mode indices run 1..k, one per chroma word.
            for (auto& i : indices) i = std::uint8_t(1 + m_rng() % k);
        } else {
            indices.resize(std::size_t(m_height / 4) * (m_width / 4));
            // Block-mode indices run 0..k, one per 4 x 4 cell, where 0 keeps the previous chroma.
            for (auto& i : indices) i = std::uint8_t(m_rng() % (k + 1));
        }
        return qeldrv32::test::chromaBlock(full, table, indices);
    }

    std::mt19937& m_rng;
    std::uint32_t m_width, m_height, m_version;
};

// Mode, create flags and masks, plus the bytes a drawn pixel takes and the bytes one entry of the
// module's table takes; mode 4 draws three bytes from four-byte entries.
struct Setup {
    const char* name;
    std::uint32_t mode;
    std::uint32_t flags;
    std::uint32_t red, green, blue;
    unsigned bytesPerPixel, entryBytes;
};

const Setup kSetups[] = {
    {"mode 2", 2, 0, 0xF800, 0x07E0, 0x001F, 2, 2},
    {"mode 2 luma only", 2, kFlagLumaOnly, 0x7C00, 0x03E0, 0x001F, 2, 2},
    {"mode 3", 3, 0, 0, 0, 0, 1, 1},
    {"mode 3 luma only", 3, kFlagLumaOnly, 0, 0, 0, 1, 1},
    {"mode 4", 4, 0, 0xFF0000, 0xFF00, 0xFF, 3, 4},
    {"mode 5", 5, 0, 0xFF, 0xFF00, 0x3FF00000, 4, 4},
};

class DecodeDraw : public ModuleTest {};

TEST_F(DecodeDraw, RandomSequencesMatchTheReference) {
    std::mt19937 rng(1234);
    Bytes packedTable8;
    {
        // Mode 3 gets a random 65536-byte table, handed to DrvCreate as a literal stream.
        Bytes raw(65536);
        for (auto& b : raw) b = std::uint8_t(rng());
        packedTable8 = qeldrv32::test::literalStream(raw);
    }
    for (const auto& s : kSetups) {
        for (std::uint32_t version = 0; version <= 4; ++version) {
            // Widths are multiples of 4 from 4 to 80, heights run from 4 to 40.
            const std::uint32_t width = 4 * (1 + rng() % 20), height = 4 + rng() % 37;
            Bytes block = blockFor(width, height, s.mode, s.flags);
            const void* table = s.mode == 3 ? static_cast<const void*>(packedTable8.data()) : nullptr;
            // The error set before the call must still be there after the create.
            presetError(kErrBadState);
            void* state = drv().DrvCreate(width, height, s.mode, table, s.flags, s.red, s.green, s.blue,
                                          rng() % 256, version, block.data());
            ASSERT_EQ(drv().DrvGetLastError(), kErrBadState) << s.name;
            const bool lumaOnly = s.flags & kFlagLumaOnly;
            auto ref = qeldrv32::test::makeRefPicture(width, height, version, lumaOnly);
            FrameMaker maker(rng, width, height, version);
            // Chroma sits right after the luma plane.
            const std::size_t chromaAt = 60 + std::size_t(width) * height;

            for (int frameNo = 0; frameNo < 8; ++frameNo) {
                const std::string where = std::string(s.name) + " v" + std::to_string(version) + " frame " +
                                          std::to_string(frameNo) + " " + std::to_string(width) + "x" +
                                          std::to_string(height);
                Bytes frame = maker.make(frameNo == 0 || rng() % 4 == 0);
                // The reference decodes its own copy, and the two frames are compared afterwards
                // because version 4 decoding rewrites the frame.
                Bytes refFrame = frame;
                const bool quick = rng() % 5 == 0;
                ASSERT_EQ(drv().DrvDecompress(state, frame.data(), quick), 1u);
                qeldrv32::test::referenceDecode(ref, refFrame, quick);
                ASSERT_EQ(frame, refFrame) << where;
                ASSERT_TRUE(std::equal(ref.luma.begin(), ref.luma.end(), block.begin() + 60)) << where;
                if (!(s.mode == 3 && lumaOnly)) {
                    for (std::size_t i = 0; i < ref.chroma.size(); ++i)
                        ASSERT_EQ(loadUint16LE(&block[chromaAt + 2 * i]), ref.chroma[i]) << where;
                }
                ASSERT_TRUE(guardIntact(block)) << where;

                // Draw with random layout flags and compare every output byte.
                const bool dbl = rng() % 2, bottomUp = rng() % 2, usePitch = rng() % 2;
                // An explicit pitch adds up to 8 pixels of padding to each row.
                const std::size_t pitch = (dbl ? 2 * width : width) + (usePitch ? rng() % 9 : 0);
                const std::uint32_t flags = (dbl ? kDrawDouble : 0) | (bottomUp ? kDrawBottomUp : 0) |
                                            (usePitch ? kDrawUsePitch : 0);
                std::vector<std::uint32_t> entries;
                // Entries of the module's table are read little-endian, entryBytes each; with no
                // table, entries stays empty.
                const auto* t = static_cast<const std::uint8_t*>(drv().DrvGetCTTable(state));
                if (t) {
                    entries.resize(65536);
                    for (std::size_t i = 0; i < 65536; ++i) {
                        std::uint32_t v = 0;
                        for (unsigned b = 0; b < s.entryBytes; ++b) v |= std::uint32_t(t[i * s.entryBytes + b]) << (8 * b);
                        entries[i] = v;
                    }
                }
                const std::size_t rows = dbl ? 2 * height : height;
                // Both buffers start as 0xEE, so padding and skipped rows must match byte for byte
                // too.
                Bytes expected(rows * pitch * s.bytesPerPixel, 0xEE), got = expected;
                // Mode 3 luma only draws the raw level.
                qeldrv32::test::RefDraw d{s.bytesPerPixel, s.mode == 3 && lumaOnly, dbl, bottomUp, pitch};
                qeldrv32::test::referenceDraw(ref, entries, d, expected, 0);
                ASSERT_EQ(drv().DrvDrawFrame(state, got.data(), std::uint32_t(pitch), flags), 1u);
                ASSERT_EQ(got, expected) << where << " draw flags " << flags;
            }
        }
    }
}

// One small intra frame with a version-4 chroma table, full mode.
Bytes version4Frame() {
    qeldrv32::test::PrefixTree tree{1, {{0, 1}}};
    qeldrv32::test::FrameParts parts;
    // Eight symbols cover a 4 x 4 picture, two per row.
    parts.lumaStream = qeldrv32::test::treeStream(tree, std::vector<std::uint8_t>(8, 0));
    // Byte pairs (blue 20, red 100): each pass lowers both by 2 before masking.
    parts.chroma = qeldrv32::test::chromaBlock(true, {std::uint16_t(20 | (100 << 8))}, Bytes(4, 1));
    return qeldrv32::test::assembleFrame(parts);
}

TEST_F(DecodeDraw, Version4FrameDecodedTwiceDiffers) {
    Bytes block = blockFor(4, 4, 2, 0);
    void* state = drv().DrvCreate(4, 4, 2, nullptr, 0, 0xF800, 0x7E0, 0x1F, 255, 4, block.data());
    Bytes frame = version4Frame();
    ASSERT_EQ(drv().DrvDecompress(state, frame.data(), 0), 1u);
    // Chroma follows the 16 luma bytes.
    const std::uint16_t first = loadUint16LE(&block[60 + 16]);
    EXPECT_EQ(first, ((98 & 0xF8) << 8) | ((18 & 0xF8) << 3));
    ASSERT_EQ(drv().DrvDecompress(state, frame.data(), 0), 1u);
    // The second pass starts from bytes 0x80 and 0x60: blue 128 stays, red 96 drops to 94, giving
    // 0x5C00.
    EXPECT_NE(loadUint16LE(&block[60 + 16]), first);
}

TEST_F(DecodeDraw, ChromaIsKeptWithoutChromaOrInLumaOnlyStates) {
    for (std::uint32_t flags : {0u, kFlagLumaOnly}) {
        Bytes block = blockFor(4, 4, 2, flags);
        void* state = drv().DrvCreate(4, 4, 2, nullptr, flags, 0xF800, 0x7E0, 0x1F, 255, 0, block.data());
        for (int i = 0; i < 8; ++i) block[60 + 16 + i] = 0x40;
        qeldrv32::test::PrefixTree tree{1, {{0, 1}}};
        qeldrv32::test::FrameParts parts;
        parts.lumaStream = qeldrv32::test::treeStream(tree, std::vector<std::uint8_t>(8, 0));
        Bytes noChroma = qeldrv32::test::assembleFrame(parts);
        drv().DrvDecompress(state, noChroma.data(), 0);
        parts.chroma = qeldrv32::test::chromaBlock(true, {0x0800}, Bytes(4, 1));
        Bytes withChroma = qeldrv32::test::assembleFrame(parts);
        drv().DrvDecompress(state, withChroma.data(), 0);
        // The chroma bytes were preset to 0x40, and the frame without chroma left them. The single
        // entry 0x0800 then fills all four words as bytes 00 08, unless the state is luma only.
        const bool kept = flags != 0;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(block[60 + 16 + i], kept ? 0x40 : (i % 2 ? 0x08 : 0x00)) << "flags " << flags << " byte " << i;
    }
}

TEST_F(DecodeDraw, BlankNeedsATableAndSetsLuma47) {
    Bytes lumaOnly = blockFor(8, 4, 3, kFlagLumaOnly);
    void* s1 = drv().DrvCreate(8, 4, 3, nullptr, kFlagLumaOnly, 0, 0, 0, 0, 0, lumaOnly.data());
    Bytes dest(32, 0xEE);
    presetError(kErrBadState);
    // Mode 3 luma only, created without a table, cannot blank: it fails with kErrBadMode and
    // leaves the destination and the luma untouched.
    EXPECT_EQ(drv().DrvDrawFrame(s1, dest.data(), 0, kDrawBlank), 0u);
    EXPECT_EQ(drv().DrvGetLastError(), kErrBadMode);
    EXPECT_EQ(dest, Bytes(32, 0xEE));
    EXPECT_EQ(lumaOnly[60], 0);

    Bytes block = blockFor(8, 4, 5, 0);
    void* s2 = drv().DrvCreate(8, 4, 5, nullptr, 0, 0xFF0000, 0xFF00, 0xFF, 255, 0, block.data());
    Bytes pixels(8 * 4 * 4, 0);
    EXPECT_EQ(drv().DrvDrawFrame(s2, pixels.data(), 0, kDrawBlank), 1u);
    EXPECT_TRUE(std::all_of(block.begin() + 60, block.begin() + 60 + 32, [](auto l) { return l == 47; }));
    // Chroma 0 is the darkest corner of colour space, luma 47 -> Y 188.
    EXPECT_EQ(loadUint32LE(pixels.data()), qeldrv32::test::referenceEntry({0xFF0000, 0xFF00, 0xFF}, 47));
}

TEST_F(DecodeDraw, NullDestinationOrFrameDoesNothing) {
    Bytes block = blockFor(8, 4, 2, 0);
    void* state = drv().DrvCreate(8, 4, 2, nullptr, 0, 0xF800, 0x7E0, 0x1F, 255, 0, block.data());
    // The preset error must still be there after both calls, so null arguments return 0 without
    // setting an error.
    presetError(kErrBadVersion);
    EXPECT_EQ(drv().DrvDrawFrame(state, nullptr, 0, kDrawBlank), 0u);
    EXPECT_EQ(drv().DrvDecompress(state, nullptr, 0), 0u);
    EXPECT_EQ(drv().DrvGetLastError(), kErrBadVersion);
    EXPECT_EQ(block[60], 0);
}

TEST_F(DecodeDraw, DoubleWidthFillsEvenRowsOnly) {
    Bytes block = blockFor(320, 200, 2, 0);
    void* state = drv().DrvCreate(320, 200, 2, nullptr, 0, 0xF800, 0x7E0, 0x1F, 255, 0, block.data());
    for (std::size_t i = 0; i < 320 * 200; ++i) block[60 + i] = 63;  // white: 0xFFFF in 565 when neutral
    // The chroma word with a = b = 16 is neutral, placed after the 64000 luma bytes.
    for (std::size_t i = 0; i < 160 * 100; ++i) storeUint16LE(&block[60 + 64000 + 2 * i], 16 * 2048 + 16 * 64);
    std::vector<std::uint16_t> out(640 * 400, 0x1234);
    // Pitch 0 gives the default 640-pixel rows, and odd rows must keep their 0x1234 fill.
    ASSERT_EQ(drv().DrvDrawFrame(state, out.data(), 0, kDrawDouble), 1u);
    for (std::size_t row = 0; row < 400; ++row)
        for (std::size_t x = 0; x < 640; ++x)
            ASSERT_EQ(out[row * 640 + x], row % 2 ? 0x1234 : 0xFFFF) << row << "," << x;
}

TEST_F(DecodeDraw, DamagedModeDrawsNothing) {
    Bytes block = blockFor(8, 4, 2, 0);
    void* state = drv().DrvCreate(8, 4, 2, nullptr, 0, 0xF800, 0x7E0, 0x1F, 255, 0, block.data());
    // A mode word of 7 in the state makes drawing report success while writing nothing.
    storeUint32LE(&block[kOffMode], 7);
    Bytes dest(64, 0xEE);
    EXPECT_EQ(drv().DrvDrawFrame(state, dest.data(), 0, 0), 1u);
    EXPECT_EQ(dest, Bytes(64, 0xEE));
}

TEST_F(DecodeDraw, TwentyFourBitPixelBytesLowestFirst) {
    Bytes block = blockFor(4, 4, 4, 0);
    void* state = drv().DrvCreate(4, 4, 4, nullptr, 0, 0xFF0000, 0xFF00, 0xFF, 255, 0, block.data());
    std::fill(block.begin() + 60, block.begin() + 76, 32);
    for (int i = 0; i < 4; ++i) storeUint16LE(&block[76 + 2 * i], 0xFC00);  // a = 31, b = 16
    Bytes out(4 * 4 * 3);
    ASSERT_EQ(drv().DrvDrawFrame(state, out.data(), 0, 0), 1u);
    // Level 32 gives 128 per channel; a = 31 adds 120 to red and (-130 * 120) / 256 = -60 to
    // green, so blue 0x80, green 0x44 and red 0xF8 come out lowest byte first.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), (Bytes{0x80, 0x44, 0xF8, 0x80, 0x44, 0xF8}));
}

// Frames whose payload bytes are garbage (offsets and trees left intact, so
// every read stays inside the padded frame): whatever they hold, decoding
// writes nothing outside the block.
TEST_F(DecodeDraw, DamagedPayloadsStayInsideTheBlock) {
    std::mt19937 rng(99);
    for (int round = 0; round < 200; ++round) {
        const std::uint32_t width = 4 * (1 + rng() % 6), height = 4 + rng() % 12, version = rng() % 5;
        const std::uint32_t mode = 2 + rng() % 4, flags = rng() % 2;
        Bytes block = blockFor(width, height, mode, flags);
        static const std::uint8_t packed[] = {0xFC};
        const void* table = mode == 3 ? packed : nullptr;  // elsewhere the argument is a 256-byte curve
        void* state = drv().DrvCreate(width, height, mode, table, flags, 0xF800, 0x7E0, 0x1F, 255, version,
                                      block.data());
        FrameMaker maker(rng, width, height, version);
        for (int f = 0; f < 4; ++f) {
            Bytes frame = maker.make(f == 0 || rng() % 2);
            const std::size_t headerBytes = 8 + 4 + 4 + 2;  // offsets and the first tree bytes
            const std::size_t treeEnd = headerBytes + 2 * 64;
            for (int m = 0; m < 40; ++m) {
                // Mutations land only at or after treeEnd, so the offsets and tree bytes stay as
                // made.
                const std::size_t at = treeEnd + rng() % std::max<std::size_t>(1, frame.size() - treeEnd);
                if (at < frame.size()) frame[at] = std::uint8_t(rng());
            }
            // The padding is all zeros or all 0xFF, chosen per frame.
            frame.resize(frame.size() + 256 * 1024, std::uint8_t(rng() % 2 ? 0 : 0xFF));
            drv().DrvDecompress(state, frame.data(), rng() % 2);
            ASSERT_TRUE(guardIntact(block)) << "round " << round;
        }
    }
}

// Records each address the module hands to the hook and returns it unchanged.
std::vector<std::uintptr_t> g_calls;
std::uintptr_t recordCall(std::uintptr_t address) {
    g_calls.push_back(address);
    return address;
}

TEST_F(DecodeDraw, HostHookGetsTheBoundaryCalls) {
    Bytes block = blockFor(32, 2, 3, kFlagLumaOnly);
    void* state = drv().DrvCreate(32, 2, 3, nullptr, kFlagLumaOnly, 0, 0, 0, 0, 0, block.data());
    Bytes buffer(3 * 65536);
    const auto base = reinterpret_cast<std::uintptr_t>(buffer.data());
    // dest is 16 bytes before the first 64 KiB multiple above base, and the top-down draw must
    // report exactly that boundary.
    const std::uintptr_t dest = ((base + 65536) & ~std::uintptr_t(0xFFFF)) - 16;
    drv().windowHook = &recordCall;
    g_calls.clear();
    ASSERT_EQ(drv().DrvDrawFrame(state, reinterpret_cast<void*>(dest), 0, 0), 1u);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0], dest + 16);  // after the fourth group of the first row
    g_calls.clear();
    ASSERT_EQ(drv().DrvDrawFrame(state, reinterpret_cast<void*>(dest), 0, kDrawBottomUp), 1u);
    EXPECT_TRUE(g_calls.empty());
}

}  // namespace

}  // namespace kelvra::qeldrv32::module
