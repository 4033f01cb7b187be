// Round trips: pictures that the format can hold exactly are encoded into
// frame sequences and decoded by the loaded module; its planes must equal
// the pictures, and the encoder's own record of the decoder's planes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "qeldrv32/encode/frame_encoder.h"
#include "qeldrv32/host/driver_module.h"

namespace kelvra::qeldrv32::encode {

namespace {


// Holds one module state in mode 5 with 24-bit masks inside a block sized by stateRegionSizes, and
// reads its planes back out of the block.
class Decoder {
public:
    Decoder(const QelDriverHeader& drv, std::uint32_t w, std::uint32_t h, std::uint32_t version)
        : m_drv(drv), m_block(stateRegionSizes(w, h, 5, 0).total) {
        m_state = drv.DrvCreate(w, h, 5, nullptr, 0, 0xFF0000, 0xFF00, 0xFF, 255, version, m_block.data());
    }
    // DrvCreate returns the block's own address on success.
    bool created() const { return m_state == m_block.data(); }
    // Taking the frame by value gives the module its own copy, so in-place rewrites of version 4
    // chroma never reach the caller's encoded frame.
    void decode(std::vector<std::uint8_t> frame, bool quick = false) {
        m_drv.DrvDecompress(m_state, frame.data(), quick ? 1 : 0);
    }
    // The luma plane starts at byte 60 of the block.
    std::vector<std::uint8_t> luma(std::size_t size) const {
        return {m_block.begin() + 60, m_block.begin() + 60 + std::ptrdiff_t(size)};
    }
    // The chroma plane's position is a 4-byte offset stored in the block.
    std::vector<std::uint16_t> chroma(std::size_t words) const {
        std::uint32_t off;
        std::memcpy(&off, m_block.data() + kOffChromaPlane, 4);
        std::vector<std::uint16_t> out(words);
        std::memcpy(out.data(), m_block.data() + off, words * 2);
        return out;
    }

private:
    const QelDriverHeader& m_drv;
    std::vector<std::uint8_t> m_block;
    void* m_state = nullptr;
};

// Even columns even levels; odd columns on the parity their interpolation
// gives, shifted by a random even step that a refinement can express.
Planes representablePicture(std::mt19937& rng, std::uint32_t w, std::uint32_t h, bool blockChroma) {
    Planes p = Planes::blank(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* row = p.luma.data() + std::size_t(y) * w;
        for (std::uint32_t x = 0; x < w; x += 2) row[x] = static_cast<std::uint8_t>(2 * (rng() % 32));
        for (std::uint32_t x = 1; x < w; x += 2) {
            // Matches the decoder's odd columns: the floored mean of the neighbours, or the left
            // neighbour at the last column, so neighbours 10 and 14 give 12; & 63 wraps the step
            // as the decoder's modulo 64 does.
            const unsigned base = x + 1 < w ? (row[x - 1] + row[x + 1]) / 2 : row[x - 1];
            row[x] = static_cast<std::uint8_t>((base + 2 * (rng() % 4 == 0 ? rng() % 32 : 0)) & 63);
        }
    }
    const std::uint32_t rowWords = w / 2, rows = (h + 1) / 2;
    const std::uint32_t lastGridRow = 2 * (h / 4) - 1;  // chroma rows below it repeat it in block mode
    std::uint32_t salt = rng() % 1000;
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < rowWords; ++c) {
            // In block mode one value covers each 2 x 2 square of chroma words, and rows past
            // lastGridRow reuse it. At height 7, lastGridRow is 1 and rows 2 and 3 take min(r, 1)
            // / 2 = 0, matching the decoder's copy.
            const std::uint32_t br = blockChroma ? std::min(r, lastGridRow) / 2 : r;
            const std::uint32_t bc = blockChroma ? c / 2 : c;
            const std::uint32_t v = (br * 7919 + bc * 104729 + salt) % 40;
            p.chroma[std::size_t(r) * rowWords + c] = chromaWord(v % 32, (v * 3) % 32);
        }
    }
    return p;
}

struct SequenceCase {
    const char* name;
    std::uint32_t width, height, version;
    ChromaMode chroma;
    unsigned refinementStreams;
};

class FrameRoundTripTest : public ::testing::TestWithParam<SequenceCase> {
protected:
    // The module is loaded once and shared by every case in the suite.
    static void SetUpTestSuite() {
        auto loaded = host::DriverModule::loadDefault();
        ASSERT_TRUE(loaded.ok()) << loaded.error().message;
        s_module = *loaded;
    }
    static void TearDownTestSuite() { s_module.reset(); }
    static std::shared_ptr<host::DriverModule> s_module;
};
std::shared_ptr<host::DriverModule> FrameRoundTripTest::s_module;

TEST_P(FrameRoundTripTest, DecodedPlanesEqualThePictures) {
    const auto& c = GetParam();
    ASSERT_TRUE(s_module);
    // The seed depends on the case, so each case replays the same pictures.
    std::mt19937 rng(c.width * 31 + c.height + c.version);
    FrameEncoder encoder(c.width, c.height, c.version);
    ASSERT_TRUE(encoder.ok().ok());
    Decoder decoder(s_module->header(), c.width, c.height, c.version);
    ASSERT_TRUE(decoder.created());
    for (int i = 0; i < 5; ++i) {
        Planes picture = representablePicture(rng, c.width, c.height, c.chroma == ChromaMode::Block);
        // Only the first frame is intra; later frames are coded against the decoder's planes.
        FrameOptions options{i == 0, c.chroma, c.refinementStreams};
        // With no chroma section the decoder keeps its chroma, so the expected plane is the
        // encoder's record.
        if (c.chroma == ChromaMode::None) picture.chroma = encoder.planes().chroma;
        auto frame = encoder.encode(picture, options);
        ASSERT_TRUE(frame.ok()) << frame.error().message;
        decoder.decode(*frame);
        SCOPED_TRACE("frame " + std::to_string(i));
        // Without refinement streams the odd-column steps cannot be sent, so only the encoder's
        // record is compared below.
        if (c.refinementStreams > 0) {
            ASSERT_EQ(decoder.luma(picture.luma.size()), picture.luma);
        }
        ASSERT_EQ(decoder.luma(picture.luma.size()), encoder.planes().luma);
        ASSERT_EQ(decoder.chroma(picture.chroma.size()), picture.chroma);
        ASSERT_EQ(decoder.chroma(picture.chroma.size()), encoder.planes().chroma);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, FrameRoundTripTest,
    ::testing::Values(SequenceCase{"full_v0_one", 16, 8, 0, ChromaMode::Full, 1},
                      SequenceCase{"full_v3_two", 32, 12, 3, ChromaMode::Full, 2},
                      SequenceCase{"full_v4_one", 20, 10, 4, ChromaMode::Full, 1},
                      SequenceCase{"block_v1_one", 64, 48, 1, ChromaMode::Block, 1},
                      SequenceCase{"block_v4_two_h7", 24, 7, 4, ChromaMode::Block, 2},
                      SequenceCase{"block_v2_h6", 8, 6, 2, ChromaMode::Block, 2},
                      SequenceCase{"none_v0_norefine", 12, 5, 0, ChromaMode::None, 0},
                      SequenceCase{"full_v4_large", 160, 120, 4, ChromaMode::Full, 2}),
    [](const auto& p) { return std::string(p.param.name); });

// Quick decoding skips the refinement streams, so the luma must equal what an encoder that sends
// no streams records for the same picture.
TEST_F(FrameRoundTripTest, QuickDecodeLeavesOddColumnsInterpolated) {
    std::mt19937 rng(5);
    FrameEncoder encoder(16, 8, 0);
    Planes picture = representablePicture(rng, 16, 8, false);
    auto frame = encoder.encode(picture, {true, ChromaMode::Full, 1});
    ASSERT_TRUE(frame.ok());
    FrameEncoder plain(16, 8, 0);
    auto unrefined = plain.encode(picture, {true, ChromaMode::Full, 0});
    ASSERT_TRUE(unrefined.ok());
    Decoder decoder(s_module->header(), 16, 8, 0);
    decoder.decode(*frame, true);
    EXPECT_EQ(decoder.luma(16 * 8), plain.planes().luma);
}

TEST(FrameEncoderTest, RefusesDimensionsTheDecoderCannotTake) {
    EXPECT_FALSE(FrameEncoder(6, 8, 0).ok().ok());
    EXPECT_FALSE(FrameEncoder(8, 3, 0).ok().ok());
    EXPECT_FALSE(FrameEncoder(8, 8, 5).ok().ok());
    // At 1028 rows construction succeeds, but encoding with block chroma fails with a message
    // mentioning 256 rows.
    FrameEncoder tall(4, 1028, 0);
    auto frame = tall.encode(Planes::blank(4, 1028), {true, ChromaMode::Block, 0});
    ASSERT_FALSE(frame.ok());
    EXPECT_NE(frame.error().message.find("256 rows"), std::string::npos);
}

}  // namespace

}  // namespace kelvra::qeldrv32::encode
