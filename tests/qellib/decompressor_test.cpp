// The decompressor front end over the real module: creates told apart from
// earlier failures, argument checks as the module makes them, and frames
// read by the stream handler decoded to the encoder's planes.
#include <gtest/gtest.h>

#include "qeldrv32/qeldrv32.h"
#include "qellib/qel_decompressor.h"
#include "qellib/qel_stream_handler.h"
#include "tests/qellib/test_movie.h"

namespace kelvra::qellib::test {
namespace {

// Destroys the state when it leaves scope. Refused creates store null here, and that null is
// passed to DestroyQelDecompressor too.
struct Decoder {
    void* state;
    ~Decoder() { DestroyQelDecompressor(state); }
};

class Decompressor : public ::testing::Test {
protected:
    // Each test gets the decompressor's module and stops at once if it cannot be loaded.
    void SetUp() override {
        auto module = decompressorModule();
        ASSERT_TRUE(module) << module.error().message;
        m_module = *module;
    }
    // The module's own last-error word, read through its header. It can differ from
    // GetLastErrorQD, as ACreateAfterAnEarlierFailureIsASuccess shows.
    std::uint32_t moduleWord() const { return m_module->header().DrvGetLastError(); }
    std::shared_ptr<qeldrv32::host::DriverModule> m_module;
};

// One refused create: its arguments, whether a table is passed, the error code expected, and a
// fragment of checkCreateArguments' message.
struct CreateCase {
    const char* name;
    std::uint32_t width, height, mode, flags, red, green, blue, version;
    bool withTable;
    std::uint32_t code;
    const char* message;  // what checkCreateArguments says, in part
};

class RefusedCreate : public Decompressor, public ::testing::WithParamInterface<CreateCase> {};

// A refused create must return null and leave the row's code in GetLastErrorQD.
// checkCreateArguments must give the same code with a message in words.
TEST_P(RefusedCreate, FailsWithTheModulesCode) {
    const auto& c = GetParam();
    // Four bytes, only the first set, passed only in rows with withTable.
    static const std::uint8_t table[4] = {0xFC};
    void* state = CreateQelDecompressor(c.width, c.height, c.mode, c.withTable ? table : nullptr, c.flags, c.red,
                                        c.green, c.blue, 255, c.version);
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(GetLastErrorQD(), c.code);
    DestroyQelDecompressor(state);
    // Hosts that want words, not codes, ask the same check.
    const auto check = checkCreateArguments(c.width, c.height, c.mode, c.withTable ? table : nullptr, c.flags, c.red,
                                            c.green, c.blue, c.version);
    EXPECT_EQ(check.code, c.code);
    EXPECT_NE(check.message.find(c.message), std::string::npos) << check.message;
}

// VersionBeforeMode passes mode 9 and version 5, yet expects the version code, so version is
// checked before mode. WidthNotMultipleOf4 expects kErrBadDimensions from this namespace, not from
// qeldrv32.
const CreateCase kRefused[] = {
    {"VersionFive", 32, 16, 2, 0, 0xF800, 0x07E0, 0x1F, 5, false, qeldrv32::kErrBadVersion, "version 5 is above 4"},
    {"VersionBeforeMode", 32, 16, 9, 0, 0xF800, 0x07E0, 0x1F, 5, false, qeldrv32::kErrBadVersion, "version 5"},
    {"CallerTableMissing", 32, 16, 2, qeldrv32::kFlagCallerTable, 0xF800, 0x07E0, 0x1F, 0, false, qeldrv32::kErrNoTable,
     "caller table"},
    {"ModeSix", 32, 16, 6, 0, 0xF800, 0x07E0, 0x1F, 0, false, qeldrv32::kErrBadMode, "mode 6 is outside 2..5"},
    {"MasksOverlap", 32, 16, 2, 0, 0x7C00, 0x07E0, 0x1F, 0, false, qeldrv32::kErrMaskOverlap, "colour masks overlap"},
    {"Mode3WithoutTable", 32, 16, 3, 0, 0, 0, 0, 0, false, qeldrv32::kErrNoTable, "mode 3 needs a packed lookup table"},
    {"WidthNotMultipleOf4", 30, 16, 5, 0, 0xFF0000, 0xFF00, 0xFF, 0, false, kErrBadDimensions,
     "width 30 is not a multiple of 4"},
};

INSTANTIATE_TEST_SUITE_P(Arguments, RefusedCreate, ::testing::ValuesIn(kRefused),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(Decompressor, MaskCutTo16BitsInMode2IsNoOverlap) {
    // These masks overlap only above bit 15, which mode 2 cuts away.
    Decoder d{CreateQelDecompressor(32, 16, 2, nullptr, 0, 0x1F800, 0x107E0, 0x1F, 255, 0)};
    EXPECT_NE(d.state, nullptr);
}

TEST_F(Decompressor, ACreateAfterAnEarlierFailureIsASuccess) {
    // Mode 7 is refused, leaving a failure in GetLastErrorQD.
    Decoder bad{CreateQelDecompressor(32, 16, 7, nullptr, 0, 0, 0, 0, 255, 0)};
    ASSERT_EQ(bad.state, nullptr);
    // Leave a failure in the module's own word too.
    EXPECT_EQ(GetModeQD(nullptr), 0u);
    EXPECT_EQ(GetLastErrorQD(), qeldrv32::kErrBadState);
    ASSERT_NE(moduleWord(), 0u);

    // A valid create afterwards resets GetLastErrorQD to 0, but leaves the module's word
    // unchanged.
    Decoder good{CreateQelDecompressor(32, 16, 5, nullptr, 0, 0xFF0000, 0xFF00, 0xFF, 255, 4)};
    ASSERT_NE(good.state, nullptr);
    EXPECT_EQ(GetLastErrorQD(), 0u);
    EXPECT_NE(moduleWord(), 0u);  // the module's word still holds the old failure
    EXPECT_EQ(GetModeQD(good.state), 5u);
    // The state size equals stateRegionSizes for the same width, height, mode and flags.
    EXPECT_EQ(GetStateSizeQD(good.state), qeldrv32::stateRegionSizes(32, 16, 5, 0).total);
    EXPECT_NE(GetCTTableQD(good.state), nullptr);
}

TEST_F(Decompressor, ANullDestinationFailsWithoutAnErrorCode) {
    Decoder d{CreateQelDecompressor(32, 16, 5, nullptr, 0, 0xFF0000, 0xFF00, 0xFF, 255, 4)};
    ASSERT_NE(d.state, nullptr);
    // A null destination returns 0 but leaves no error code.
    EXPECT_EQ(DrawFrameQD(d.state, nullptr, 0, 0), 0u);
    EXPECT_EQ(GetLastErrorQD(), 0u);
    // A null table in SetTableQD, by contrast, returns 0 and sets kErrReserved.
    EXPECT_EQ(SetTableQD(d.state, nullptr, 0xFF0000, 0xFF00, 0xFF, 255, 1), 0u);
    EXPECT_EQ(GetLastErrorQD(), qeldrv32::kErrReserved);
}

// Mode 3 with the movie's packed table 0. Each frame the handler reads is decompressed and
// compared with the encoder's luma, then drawn.
TEST_F(Decompressor, FramesFromAMovieDecodeToTheEncodersPlanes) {
    TestMovieLayout layout;
    layout.frames = 7;
    layout.palettes = 1;
    std::vector<std::vector<std::uint8_t>> luma;
    makeFrames(layout, &luma);
    __QELSTREAMHANDLER handler;
    ASSERT_TRUE(handler.initFromBytes(buildTestAvi(layout).bytes)) << handler.errorText();
    // Width, height and version come from the handler, as read from the movie.
    Decoder d{CreateQelDecompressor(handler.nWidth, handler.nHeight, 3, handler.getLookup(0), 0, 0, 0, 0, 255,
                                    handler.nVersion)};
    ASSERT_NE(d.state, nullptr);
    ASSERT_EQ(GetLastErrorQD(), 0u);
    std::vector<std::uint8_t> pixels(layout.width * layout.height);
    for (std::uint32_t f = 0; f < layout.frames; ++f) {
        void* frame = nullptr;
        // A positive size means a frame was read; frame then points at its data.
        ASSERT_GT(handler.readNextVideoFrame(&frame), 0);
        ASSERT_EQ(DecompressQD(d.state, frame, 0), 1u);
        // The luma plane starts kStateHeaderSize bytes into the state.
        const auto* plane = static_cast<const std::uint8_t*>(d.state) + qeldrv32::kStateHeaderSize;
        EXPECT_TRUE(std::equal(luma[f].begin(), luma[f].end(), plane)) << "frame " << f;
        ASSERT_EQ(DrawFrameQD(d.state, pixels.data(), 0, 0), 1u);
    }
    // The test table maps an index to its chroma bits (index >> 6), so pixel
    // values come from the chroma plane only and are never all equal.
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), pixels[0]), std::ptrdiff_t(pixels.size()));
}

}  // namespace
}  // namespace kelvra::qellib::test
