// The frame validator: encoder frames of every kind pass unchanged, and each
// malformed variant is refused with a message naming what is wrong.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "common/base/byte_reader.h"
#include "common/lz/lz.h"
#include "qeldrv32/encode/frame_encoder.h"
#include "qeldrv32/encode/prefix_code.h"
#include "qeldrv32/validate/frame_validator.h"

namespace kelvra::qeldrv32::validate {

namespace {

using Bytes = std::vector<std::uint8_t>;
using encode::ChromaMode;

// 16 by 8 gives 64 luma symbols and 8 * 4 = 32 full-mode chroma indices; the counts in the
// expected messages below follow from these.
constexpr std::uint32_t kW = 16, kH = 8;
constexpr std::size_t kSymbols = kW * kH / 2;

Bytes pack(const Bytes& data) { return lz::pack(data); }

void putWord(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A frame put together field by field, offsets counted as the decoder counts them.
struct FrameParts {
    bool intra = true;
    // The defaults build a frame the validator accepts: 64 symbols of 1, two 2-byte table entries,
    // and 32 indices of 1, inside the full-mode range 1..2.
    Bytes symbols = Bytes(kSymbols, 1);
    Bytes tree;  // overrides the stream made from `symbols`
    Bytes refine1, refine2;
    bool chroma = true;
    bool blockMode = false;
    Bytes table = {0x00, 0x84, 0x40, 0x10};  // two entries
    Bytes indices = Bytes(kW / 2 * ((kH + 1) / 2), 1);
    Bytes packedIndices;  // overrides pack(indices)

    Bytes build() const {
        Bytes stream = tree.empty() ? *encode::encodePrefixStream(symbols) : tree;
        Bytes f;
        // Word 1 is written as 0 and patched once the chroma block's place is known. The
        // refinement offsets, one for intra and two for delta frames, count from byte 8, so the
        // first lands at header + stream.size() and is 0 when that stream is empty.
        putWord(f, intra ? 0 : 1);
        putWord(f, 0);
        const std::size_t header = intra ? 4 : 8;
        putWord(f, refine1.empty() ? 0 : static_cast<std::uint32_t>(header + stream.size()));
        if (!intra)
            putWord(f, refine2.empty() ? 0 : static_cast<std::uint32_t>(header + stream.size() + refine1.size()));
        f.insert(f.end(), stream.begin(), stream.end());
        f.insert(f.end(), refine1.begin(), refine1.end());
        f.insert(f.end(), refine2.begin(), refine2.end());
        if (chroma) {
            // Counted from byte 4, so the frame size so far minus 4 points at the block about to
            // be appended.
            storeUint32LE(f.data() + 4, static_cast<std::uint32_t>(f.size() - 4));
            // Mode byte 0 selects block mode and 1 full mode, then a zero byte and the 16-bit
            // little-endian entry count.
            f.push_back(blockMode ? 0 : 1);
            f.push_back(0);
            f.push_back(static_cast<std::uint8_t>(table.size() / 2));
            f.push_back(static_cast<std::uint8_t>(table.size() / 2 >> 8));
            f.insert(f.end(), table.begin(), table.end());
            Bytes packed = packedIndices.empty() ? pack(indices) : packedIndices;
            f.insert(f.end(), packed.begin(), packed.end());
        }
        return f;
    }
};

// `change` edits the parts before building, `patch` edits the built bytes, and `expected` need
// only occur within the refusal message.
struct MalformedCase {
    const char* name;
    std::function<void(FrameParts&)> change;
    std::function<void(Bytes&)> patch;  // applied to the built frame, may be empty
    const char* expected;
    FrameParams params = FrameParams::forState(kW, kH, 0, 0);
};

// Prepends the inner-node count and end code to hand-written pair and bit bytes.
Bytes treeWithPairs(std::uint8_t n, std::uint8_t e, Bytes pairsAndBits) {
    pairsAndBits.insert(pairsAndBits.begin(), {n, e});
    return pairsAndBits;
}

std::vector<MalformedCase> malformedCases() {
    auto none = [](FrameParts&) {};
    // Worked cases: {0x00, 0x05, 0xFC} copies 3 bytes from 6 back with nothing unpacked yet.
    // treeWithPairs(2, 1, {3, 3, 2, 2, ...}) sends root 3 to node 2 and back on every bit, so no
    // leaf is reached. 133 indices pass the 132-byte limit, and 66 refinement bytes pass the 64
    // levels.
    std::vector<MalformedCase> cases = {
        {"shortHeader", none, [](Bytes& f) { f.resize(6); }, "shorter than its 8-byte header"},
        {"chromaOutside", none, [](Bytes& f) { storeUint32LE(f.data() + 4, 1u << 30); }, "chroma: block at offset"},
        {"entryCountAbove255", [](FrameParts& p) { p.table.assign(2 * 256, 0); }, {}, "entry count 256 is above 255"},
        {"tablePastEnd", none,
         [](Bytes& f) {
             // c is the chroma block start and c + 2 the count's low byte, so the table now claims
             // 200 two-byte entries, more than the frame holds.
             const std::size_t c = 4 + loadUint32LE(f.data() + 4);
             f[c + 2] = 200;
         },
         "table of 200 entries runs past the frame end"},
        {"fullIndexZero", [](FrameParts& p) { p.indices[5] = 0; }, {}, "index 0 at position 5 is outside 1..2"},
        {"fullIndexAboveK", [](FrameParts& p) { p.indices.back() = 3; }, {}, "index 3 at position 31 is outside 1..2"},
        {"fullCountShort", [](FrameParts& p) { p.indices.pop_back(); }, {}, "holds 31 indices, needs 32"},
        {"blockCountLong", [](FrameParts& p) { p.blockMode = true; p.indices.assign(9, 0); }, {}, "holds 9 indices, needs 8"},
        {"blockIndexAboveK", [](FrameParts& p) { p.blockMode = true; p.indices.assign(8, 0); p.indices[7] = 9; }, {},
         "index 9 at position 7 is outside 0..2"},
        {"indexDistanceBeforeStart", [](FrameParts& p) { p.packedIndices = {0x00, 0x05, 0xFC}; }, {},
         "copies from before its output start"},
        {"indexStreamUnended", [](FrameParts& p) { p.packedIndices = {0xE0, 1, 1, 1, 1}; }, {},
         "runs past the frame end without its end command"},
        {"indexStreamOverflowsWork", [](FrameParts& p) { p.indices.assign(kW * kH + 5, 1); }, {},
         "unpacks to more than 132 bytes"},
        {"treeNoInnerNode", [](FrameParts& p) { p.tree = treeWithPairs(0, 2, {0x00}); }, {}, "no inner node"},
        {"treeCodeAbove127", [](FrameParts& p) { p.tree = treeWithPairs(2, 126, {0, 126, 127, 126, 0}); }, {},
         "codes reach 128"},
        {"treeChildNamesNoNode", [](FrameParts& p) { p.tree = treeWithPairs(1, 2, {9, 2, 0}); }, {},
         "names code 9, above the last node 3"},
        {"treeLoopsForever", [](FrameParts& p) { p.tree = treeWithPairs(2, 1, {3, 3, 2, 2, 0xFF, 0xFF}); }, {},
         "runs past the frame end without its end code"},
        {"tooFewSymbols", [](FrameParts& p) { p.symbols.pop_back(); }, {}, "holds 63 symbols, needs 64"},
        {"tooManySymbols", [](FrameParts& p) { p.symbols.push_back(1); }, {}, "more than 64 symbols"},
        {"firstIntraSymbolAbove31", [](FrameParts& p) { p.symbols[0] = 40; }, {}, "first symbol 40 is not below 32"},
        {"refinementOutside", none, [](Bytes& f) { storeUint32LE(f.data() + 8, 100000); },
         "refinement stream: packed stream at offset"},
        {"refinementPastOddColumns", [](FrameParts& p) { p.refine1 = pack(Bytes(kSymbols + 2, 1)); }, {},
         "66 bytes exceed the 64 odd-column levels"},
        {"secondStreamUnequal",
         [](FrameParts& p) {
             p.intra = false;
             // Unequal unpacked sizes, 8 against 6, must be refused for the second refinement.
             p.refine1 = pack(Bytes(8, 1));
             p.refine2 = pack(Bytes(6, 1));
         },
         {}, "6 bytes, the first has 8"},
        {"deltaShortHeader", [](FrameParts& p) { p.intra = false; p.chroma = false; }, [](Bytes& f) { f.resize(14); },
         "frame ends inside the refinement offsets"},
        {"widthNotMultipleOf4", none, {}, "width 18 is not a multiple of 4", FrameParams::forState(18, kH, 0, 0)},
        {"heightBelow4", none, {}, "height 3 is below 4", FrameParams::forState(kW, 3, 0, 0)},
        {"versionAbove4", none, {}, "version 5 is above 4", FrameParams::forState(kW, kH, 5, 0)},
    };
    return cases;
}

// Each case builds the default frame, breaks one thing and checks that the refusal names it.
class MalformedFrameTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedFrameTest, IsRefusedWithItsReason) {
    FrameParts parts;
    GetParam().change(parts);
    Bytes frame = parts.build();
    // Patching after the build reaches fields that build always keeps consistent, such as the
    // header length and the offset words.
    if (GetParam().patch) GetParam().patch(frame);
    const auto status = validateFrame(GetParam().params, frame.data(), frame.size());
    ASSERT_FALSE(status.ok());
    // Only a substring is matched, and the full message is printed when it is missing.
    EXPECT_NE(status.error().message.find(GetParam().expected), std::string::npos) << status.error().message;
}

// Each instance takes its case's name, which must be a valid test name.
INSTANTIATE_TEST_SUITE_P(Frames, MalformedFrameTest, ::testing::ValuesIn(malformedCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(FrameValidatorTest, HandBuiltFramesOfEveryShapePass) {
    const auto params = FrameParams::forState(kW, kH, 0, 0);
    // Beyond the defaults: intra with one refinement, delta with two, block mode using indices
    // 0..2, and a delta frame with no chroma.
    std::vector<std::function<void(FrameParts&)>> shapes = {
        [](FrameParts&) {},
        [](FrameParts& p) { p.refine1 = pack(Bytes(kSymbols, 3)); },
        [](FrameParts& p) { p.intra = false; p.refine1 = pack(Bytes(10, 1)); p.refine2 = pack(Bytes(10, 2)); },
        [](FrameParts& p) { p.blockMode = true; p.indices = {0, 1, 2, 0, 0, 0, 0, 1}; },
        [](FrameParts& p) { p.chroma = false; p.intra = false; },
    };
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        FrameParts parts;
        shapes[i](parts);
        const Bytes frame = parts.build();
        const auto status = validateFrame(params, frame.data(), frame.size());
        EXPECT_TRUE(status.ok()) << "shape " << i << ": " << status.error().message;
    }
}

TEST(FrameValidatorTest, LumaOnlyStatesIgnoreTheChromaBlock) {
    FrameParts parts;
    Bytes frame = parts.build();
    // The chromaOutside case shows this offset is refused; with the last forState argument at 1
    // the frame must pass anyway.
    storeUint32LE(frame.data() + 4, 1u << 30);
    EXPECT_TRUE(validateFrame(FrameParams::forState(kW, kH, 0, 1), frame.data(), frame.size()).ok());
}

TEST(FrameValidatorTest, BlockModeNeedsAtMost256BlockRows) {
    // The expected message puts height 1028 at 257 block rows, one past the 256 allowed.
    const std::uint32_t w = 4, h = 1028;
    encode::FrameEncoder encoder(w, h, 0);
    auto luma = encoder.encode(encode::Planes::blank(w, h), {true, ChromaMode::None, 0});
    ASSERT_TRUE(luma.ok());
    Bytes frame = *luma;
    // The luma-only encoder frame gets its chroma word pointed at its own end, where the block is
    // appended.
    storeUint32LE(frame.data() + 4, static_cast<std::uint32_t>(frame.size() - 4));
    // Block mode with zero entries, so each of the 257 indices must be 0 and only the row limit
    // can fail.
    Bytes chroma = {0, 0, 0, 0};
    Bytes indices = pack(Bytes(257, 0));
    frame.insert(frame.end(), chroma.begin(), chroma.end());
    frame.insert(frame.end(), indices.begin(), indices.end());
    // Validated with chroma enabled, the last forState argument being 0.
    const auto status = validateFrame(FrameParams::forState(w, h, 0, 0), frame.data(), frame.size());
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().message.find("1 to 256 rows of blocks, height 1028 gives 257"), std::string::npos)
        << status.error().message;
}

struct EncodedCase {
    const char* name;
    std::uint32_t width, height, version;
    ChromaMode chroma;
    unsigned streams;
};

class EncodedFrameTest : public ::testing::TestWithParam<EncodedCase> {};

TEST_P(EncodedFrameTest, EncoderFramesPassAndStayUnchanged) {
    const auto& c = GetParam();
    encode::FrameEncoder encoder(c.width, c.height, c.version);
    // One encoder and one validator see all four frames in order, the first intra and the rest
    // delta; seeding from width + version keeps each case's content fixed.
    FrameValidator validator(FrameParams::forState(c.width, c.height, c.version, 0));
    std::mt19937 rng(c.width + c.version);
    for (int i = 0; i < 4; ++i) {
        auto picture = encode::Planes::blank(c.width, c.height);
        // Luma levels stay in 0..63 and chroma words take random 0..31 components.
        for (auto& l : picture.luma) l = static_cast<std::uint8_t>(rng() % 64);
        for (auto& w : picture.chroma) w = encode::chromaWord(rng() % 32, rng() % 32);
        auto frame = encoder.encode(picture, {i == 0, c.chroma, c.streams});
        ASSERT_TRUE(frame.ok()) << frame.error().message;
        const Bytes before = *frame;
        const auto status = validator.check(frame->data(), frame->size());
        EXPECT_TRUE(status.ok()) << "frame " << i << ": " << status.error().message;
        // Checking must leave the frame bytes unchanged.
        EXPECT_EQ(*frame, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, EncodedFrameTest,
                         ::testing::Values(EncodedCase{"fullV0", 16, 8, 0, ChromaMode::Full, 1},
                                           EncodedCase{"blockV4", 32, 11, 4, ChromaMode::Block, 2},
                                           EncodedCase{"fullV4Two", 64, 30, 4, ChromaMode::Full, 2},
                                           EncodedCase{"noneV2", 8, 4, 2, ChromaMode::None, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PackedTableTest, FullTablePassesLongerOrBrokenOnesDoNot) {
    Bytes table(65536);
    // A 65536-byte table of slowly rising bytes must pack to a valid stream. One byte more is
    // refused as longer than its output, and cutting the last packed byte is refused too.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i * 7 / 13);
    Bytes packed = pack(table);
    EXPECT_TRUE(validatePackedTable(packed.data(), packed.size()).ok());
    table.push_back(1);
    Bytes tooLong = pack(table);
    auto status = validatePackedTable(tooLong.data(), tooLong.size());
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().message.find("more than its output"), std::string::npos) << status.error().message;
    packed.pop_back();
    EXPECT_FALSE(validatePackedTable(packed.data(), packed.size()).ok());
}

}  // namespace

}  // namespace kelvra::qeldrv32::validate
