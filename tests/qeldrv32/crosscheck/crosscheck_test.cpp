// Random frame sequences, built straight from the frame layout (random trees,
// symbols of any value, refinement bytes with carries, both chroma modes,
// every version), decoded and drawn by the loaded module and by the plain
// reference reading of tests/qeldrv32/support; planes and pixels must agree
// bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "common/lz/lz.h"
#include "qeldrv32/host/driver_module.h"
#include "tests/qeldrv32/support/reference.h"

namespace kelvra::qeldrv32 {

namespace {

using Bytes = std::vector<std::uint8_t>;

// endCode is E, the largest leaf; header holds the bytes read before the code bits; codes[s] lists
// the branch bits from the root to leaf s.
struct Tree {
    int endCode = 0;
    Bytes header;                   // N, E, pairs
    std::vector<std::vector<int>> codes;  // bits of each leaf code, 0..E
};

// A random full binary tree over the leaves 0..E (E is the end code); inner
// nodes are numbered in creation order, so the root is E + N.
Tree randomTree(std::mt19937& rng, int endCode) {
    Tree t;
    t.endCode = endCode;
    std::vector<int> pool;
    for (int i = 0; i <= endCode; ++i) pool.push_back(i);
    std::vector<std::pair<int, int>> pairs;
    // Inner node numbers start right after the leaves.
    int next = endCode + 1;
    // Each pass removes two random nodes and adds their parent, so E + 1 leaves give E inner nodes
    // and the last node left is the root.
    while (pool.size() > 1) {
        std::size_t a = rng() % pool.size();
        int left = pool[a];
        pool.erase(pool.begin() + static_cast<long>(a));
        std::size_t b = rng() % pool.size();
        int right = pool[b];
        pool.erase(pool.begin() + static_cast<long>(b));
        pairs.emplace_back(left, right);
        pool.push_back(next++);
    }
    const int n = static_cast<int>(pairs.size());
    // The callers keep E at most 63, so every node number up to 2E fits in one header byte.
    t.header = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(endCode)};
    for (auto [l, r] : pairs) {
        t.header.push_back(static_cast<std::uint8_t>(l));
        t.header.push_back(static_cast<std::uint8_t>(r));
    }
    t.codes.assign(endCode + 1, {});
    // Walks from the root, appending 0 for the left child and 1 for the right; a leaf stores the
    // bits gathered so far.
    std::function<void(int, std::vector<int>)> walk = [&](int node, std::vector<int> bits) {
        if (node <= endCode) {
            t.codes[node] = bits;
            return;
        }
        // Inner node E + 1 is pairs[0], so the index subtracts E + 1.
        auto [l, r] = pairs[node - endCode - 1];
        auto b0 = bits, b1 = bits;
        b0.push_back(0);
        b1.push_back(1);
        walk(l, b0);
        walk(r, b1);
    };
    // The last pair created is the root, numbered E + n.
    walk(endCode + n, {});
    return t;
}

// Writes the header, each symbol's code and the end code, most significant bit first.
Bytes treeStream(std::mt19937& rng, const Tree& t, const std::vector<int>& symbols) {
    Bytes out = t.header;
    std::uint8_t acc = 0;
    int filled = 0;
    auto putBits = [&](const std::vector<int>& bits) {
        for (int b : bits) {
            acc = static_cast<std::uint8_t>((acc << 1) | b);
            if (++filled == 8) {
                out.push_back(acc);
                acc = 0;
                filled = 0;
            }
        }
    };
    for (int s : symbols) putBits(t.codes[s]);
    putBits(t.codes[t.endCode]);
    // The unused low bits of the last byte are random, so the decoding must not depend on any bit
    // after the end code.
    if (filled) out.push_back(static_cast<std::uint8_t>((acc << (8 - filled)) | (rng() & ((1 << (8 - filled)) - 1))));
    return out;
}

// Writes v little-endian into bytes the caller has already allocated.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Random bytes below limit; one stream in three also gets zeroed 4-byte runs at random steps,
// giving the packer repeats to copy.
Bytes packedRandom(std::mt19937& rng, std::size_t n, unsigned limit) {
    Bytes raw(n);
    for (auto& b : raw) b = static_cast<std::uint8_t>(rng() % limit);
    if (rng() % 3 == 0)
        for (std::size_t i = 0; i + 4 <= n; i += 4 * (1 + rng() % 4)) std::memset(&raw[i], 0, 4);
    return lz::pack(raw);
}

struct Shape {
    std::uint32_t width, height, version;
    bool lumaOnly;
};

Bytes randomFrame(std::mt19937& rng, const Shape& s, bool intra) {
    // One symbol for every two pixels.
    const std::size_t symbolsCount = std::size_t(s.width) * s.height / 2;
    // E runs from 1 to 63 and symbols stay below E, so the end code appears only once, at the end
    // of the stream.
    const int endCode = 1 + static_cast<int>(rng() % 63);
    Tree tree = randomTree(rng, endCode);
    std::vector<int> symbols(symbolsCount);
    for (auto& x : symbols) x = static_cast<int>(rng() % endCode);
    // The first intra symbol is used as it stands, so it is kept below 32 as well as below E.
    if (intra) symbols[0] = static_cast<int>(rng() % std::min(endCode, 32));
    Bytes coded = treeStream(rng, tree, symbols);

    // The frame opens with two 32-bit words: word 0 is 0 for an intra frame and 1 to 1000
    // otherwise, and word 1 holds the chroma offset.
    const std::size_t l = 8;
    // The luma header at offset 8 holds one refinement offset for intra frames and two for delta
    // frames, each left zero when its stream is absent.
    const std::size_t lumaHeader = intra ? 4 : 8;
    Bytes f(l + lumaHeader, 0);
    put32(f, 0, intra ? 0 : static_cast<std::uint32_t>(1 + rng() % 1000));
    f.insert(f.end(), coded.begin(), coded.end());
    const std::size_t maxRefinements = symbolsCount;  // one byte per odd column at most
    // Three frames in four carry refinements; a second stream of the same length appears only in
    // delta frames.
    if (rng() % 4) {
        const std::size_t n = rng() % (maxRefinements + 1);
        const bool two = !intra && rng() % 2;
        // Refinement offsets are measured from the luma header at l.
        put32(f, l, static_cast<std::uint32_t>(f.size() - l));
        Bytes first = packedRandom(rng, n, 256);
        f.insert(f.end(), first.begin(), first.end());
        if (two) {
            put32(f, l + 4, static_cast<std::uint32_t>(f.size() - l));
            Bytes second = packedRandom(rng, n, 256);
            f.insert(f.end(), second.begin(), second.end());
        }
    }
    // Three frames in four carry chroma, with its offset counted from byte 4.
    if (rng() % 4) {
        const std::size_t c = f.size();
        put32(f, 4, static_cast<std::uint32_t>(c - 4));
        const bool blockMode = rng() % 2;
        const unsigned k = 1 + rng() % 255;
        // Chroma header: a mode byte (0 for block mode, otherwise 1 to 255), a zero, the entry
        // count k and a zero, then k little-endian 16-bit entries.
        f.push_back(blockMode ? 0 : static_cast<std::uint8_t>(1 + rng() % 255));
        f.push_back(0);
        f.push_back(static_cast<std::uint8_t>(k));
        f.push_back(0);
        for (unsigned i = 0; i < k; ++i) {
            std::uint16_t w = static_cast<std::uint16_t>(rng());
            // Versions below 4 get entries with the low 6 bits clear.
            if (s.version < 4) w &= 0xFFC0;
            f.push_back(static_cast<std::uint8_t>(w));
            f.push_back(static_cast<std::uint8_t>(w >> 8));
        }
        // Block mode takes one index per 4 by 4 block and the other mode one per 2 by 2 cell,
        // rounding the height up: 8 by 6 gives 1 * 2 = 2 or 4 * 3 = 12 indices.
        const std::size_t count = blockMode ? std::size_t(s.height / 4) * (s.width / 4)
                                            : std::size_t(s.width / 2) * ((s.height + 1) / 2);
        Bytes indices(count);
        // Block-mode indices run from 0 to k, the other mode's from 1 to k.
        for (auto& x : indices) x = static_cast<std::uint8_t>(blockMode ? rng() % (k + 1) : 1 + rng() % k);
        Bytes packed = lz::pack(indices);
        f.insert(f.end(), packed.begin(), packed.end());
    }
    return f;
}

// The mode number passed to DrvCreate and the pixel size that mode draws.
struct Output {
    std::uint32_t mode;
    unsigned bytesPerPixel;
};

struct Masks {
    std::uint32_t red, green, blue;
};

// The lookup table of modes 2, 4 and 5 as 32-bit entries; a 16-bit table
// (mode 2) keeps the masks' and the entries' low 16 bits.
std::vector<std::uint32_t> referenceTable(Masks m, const std::uint8_t* curve, std::uint32_t saturation, bool lumaOnly,
                                          bool sixteenBit) {
    // A 16-bit table masks the inputs and each entry to the low 16 bits.
    const std::uint32_t keep = sixteenBit ? 0xFFFF : 0xFFFFFFFF;
    const test::RefTableParams params{m.red & keep, m.green & keep, m.blue & keep, curve, saturation, lumaOnly};
    std::vector<std::uint32_t> table(65536);
    for (unsigned i = 0; i < table.size(); ++i) table[i] = test::referenceEntry(params, i) & keep;
    return table;
}

// A top-down draw at the default pitch with no flags but doubling and
// bottom-up; doubled frames leave every other row untouched (zero).
Bytes referencePixels(const test::RefPicture& ref, const std::vector<std::uint32_t>& table,
                      unsigned bytesPerPixel, bool doubleWidth, bool bottomUp) {
    const std::size_t pitch = doubleWidth ? 2 * ref.width : ref.width;
    // Doubled output ends after row 2h - 2, the last drawn row, so the buffer holds 2h - 1 rows.
    const std::size_t rows = doubleWidth ? 2 * ref.height - 1 : ref.height;
    Bytes out(rows * pitch * bytesPerPixel, 0);
    // Luma-only pictures at one byte a pixel are drawn in the Luma8 form.
    const test::RefDraw d{bytesPerPixel, ref.lumaOnly && bytesPerPixel == 1, doubleWidth, bottomUp, pitch};
    test::referenceDraw(ref, table, d, out, 0);
    return out;
}

class Crosscheck : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed load stops the test with the loader's message.
        auto loaded = host::DriverModule::loadDefault();
        ASSERT_TRUE(loaded.ok()) << loaded.error().message;
        m_module = loaded.value();
    }
    std::shared_ptr<host::DriverModule> m_module;
};

TEST_F(Crosscheck, RandomSequencesMatchThePlainReading) {
    const auto& drv = m_module->header();
    // A fixed seed keeps every round reproducible.
    std::mt19937 rng(20261213);
    // Mode 2 draws 2 bytes a pixel, mode 3 one byte, mode 4 three bytes and mode 5 four.
    const Output outputs[] = {{2, 2}, {3, 1}, {4, 3}, {5, 4}};
    for (int round = 0; round < 160; ++round) {
        // Width is a multiple of 4 from 4 to 48, height runs from 4 to 32 and version from 0 to 4.
        Shape s{static_cast<std::uint32_t>(4 * (1 + rng() % 12)), static_cast<std::uint32_t>(4 + rng() % 29),
                static_cast<std::uint32_t>(rng() % 5), false};
        const Output out = outputs[rng() % 4];
        s.lumaOnly = rng() % 5 == 0;
        const std::uint32_t flags = s.lumaOnly ? kFlagLumaOnly : 0;
        Masks masks = out.mode == 2 ? Masks{0xF800, 0x07E0, 0x001F} : Masks{0xFF0000, 0xFF00, 0xFF};
        // One round in three uses 10-bit masks, which the builders place by their top 8 bits.
        if (rng() % 3 == 0) masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
        const std::uint32_t saturation = rng() % 1000;
        Bytes curve(256);
        for (auto& c : curve) c = static_cast<std::uint8_t>(rng());
        const bool useCurve = rng() % 2;

        Bytes packedTable;
        std::vector<std::uint32_t> table;
        const void* tableArg = nullptr;
        // Mode 3 takes a packed 65536-byte table of values 0 to 6, and the reference uses the raw
        // bytes as its entries.
        if (out.mode == 3) {
            Bytes raw(65536);
            for (auto& b : raw) b = static_cast<std::uint8_t>(rng() % 7);
            packedTable = lz::pack(raw);
            table.assign(raw.begin(), raw.end());
            tableArg = packedTable.data();
        } else {
            table = referenceTable(masks, useCurve ? curve.data() : nullptr, saturation, s.lumaOnly, out.mode == 2);
            // The other modes pass the curve, or null, as the table argument, and the module must
            // build the same table as the reference.
            tableArg = useCurve ? curve.data() : nullptr;
        }
        // The state block gets the size stateRegionSizes reports, plus 64 spare bytes.
        const auto sizes = stateRegionSizes(s.width, s.height, out.mode, flags);
        std::vector<std::uint8_t> block(sizes.total + 64);
        // DrvCreate returns the block pointer on success.
        ASSERT_EQ(drv.DrvCreate(s.width, s.height, out.mode, tableArg, flags, masks.red, masks.green, masks.blue,
                                saturation, s.version, block.data()),
                  block.data());
        test::RefPicture ref = test::makeRefPicture(s.width, s.height, s.version, s.lumaOnly);
        // The little-endian word at block offset 48 is the chroma plane offset; zero means the
        // block has none.
        const std::uint32_t chromaAt = block[48] | (block[49] << 8) | (block[50] << 16) | (block[51] << 24);

        const int frames = 1 + rng() % 4;
        for (int i = 0; i < frames; ++i) {
            Bytes frame = randomFrame(rng, s, i == 0);
            // The copy feeds the reference and checks that decoding leaves the frame bytes as they
            // were.
            Bytes frameCopy = frame;
            // One frame in four is decoded with the quick flag, and the reference reads it the
            // same way.
            const bool quick = rng() % 4 == 0;
            ASSERT_EQ(drv.DrvDecompress(block.data(), frame.data(), quick ? 1 : 0), 1u);
            test::referenceDecode(ref, frameCopy, quick);
            const std::string where = "round " + std::to_string(round) + " frame " + std::to_string(i) + " " +
                                      std::to_string(s.width) + "x" + std::to_string(s.height) + " v" +
                                      std::to_string(s.version) + " mode " + std::to_string(out.mode);
            // The luma plane starts at block offset 60.
            ASSERT_EQ(0, std::memcmp(block.data() + 60, ref.luma.data(), ref.luma.size())) << where << ": luma";
            if (chromaAt && !ref.lumaOnly) {
                ASSERT_EQ(0, std::memcmp(block.data() + chromaAt, ref.chroma.data(), ref.chroma.size() * 2))
                    << where << ": chroma";
            }
            EXPECT_EQ(frame, frameCopy) << where << ": frame after decoding";
            // Every combination of doubling and bottom-up is drawn from the same decoded state.
            for (std::uint32_t drawFlags : {0u, kDrawDouble, kDrawBottomUp, kDrawDouble | kDrawBottomUp}) {
                const bool dbl = drawFlags & kDrawDouble;
                auto expected = referencePixels(ref, table, out.bytesPerPixel, dbl, drawFlags & kDrawBottomUp);
                // The zero fill matches the rows the reference leaves untouched.
                std::vector<std::uint8_t> got(expected.size(), 0);
                // A pitch argument of 0 selects the default pitch that the reference uses.
                ASSERT_EQ(drv.DrvDrawFrame(block.data(), got.data(), 0, drawFlags), 1u);
                ASSERT_EQ(got, expected) << where << ": pixels, draw flags " << drawFlags;
            }
        }
    }
}

}  // namespace

}  // namespace kelvra::qeldrv32
