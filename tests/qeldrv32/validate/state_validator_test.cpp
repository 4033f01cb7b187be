// State blocks laid out by the loaded module pass the state check and give
// the frame parameters; damaged fields are named in the refusal.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/base/byte_reader.h"
#include "qeldrv32/host/driver_module.h"
#include "qeldrv32/validate/frame_validator.h"

namespace kelvra::qeldrv32::validate {

namespace {

// One table row: a label that also names the test, a change made to the freshly created block, and
// a fragment that the refusal message must contain.
struct StateCase {
    const char* name;
    // Edits the block in place after DrvCreate has filled it; the asCreated row leaves it as it
    // is.
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* expected;  // nullptr: passes
};

class StateValidatorTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateValidatorTest, ChecksTheBlock) {
    auto module = host::DriverModule::loadDefault();
    ASSERT_TRUE(module.ok()) << module.error().message;
    const auto& drv = (*module)->header();
    const std::uint32_t w = 32, h = 12, mode = 3, flags = kFlagLumaOnly;
    // The buffer is sized by stateRegionSizes for the same width, height, mode and flags that
    // DrvCreate receives, so the block holds exactly what the module lays out.
    std::vector<std::uint8_t> block(stateRegionSizes(w, h, mode, flags).total);
    // The call must hand back the caller's own buffer. That confirms creation worked before any
    // damage is applied.
    ASSERT_EQ(drv.DrvCreate(w, h, mode, nullptr, flags, 0, 0, 0, 255, 4, block.data()), block.data());
    GetParam().damage(block);
    // The current vector size is passed, so the blockTooSmall row shows the validator a buffer one
    // byte below the total.
    auto params = frameParamsOfState(block.data(), block.size());
    if (!GetParam().expected) {
        ASSERT_TRUE(params.ok()) << params.error().message;
        EXPECT_EQ(params->width, w);
        EXPECT_EQ(params->height, h);
        EXPECT_EQ(params->version, 4u);
        EXPECT_EQ(params->flags & kFlagLumaOnly, kFlagLumaOnly);
        // One byte per pixel plus four: 32 × 12 + 4 = 388.
        EXPECT_EQ(params->workSize, std::size_t(w) * h + 4);
        return;
    }
    // In a damaged row only the refusal counts, and its message must contain the row's fragment as
    // a substring.
    ASSERT_FALSE(params.ok());
    EXPECT_NE(params.error().message.find(GetParam().expected), std::string::npos) << params.error().message;
}

// Stores v little-endian at byte offset off in the block.
void setField(std::vector<std::uint8_t>& b, std::size_t off, std::uint32_t v) { storeUint32LE(b.data() + off, v); }

INSTANTIATE_TEST_SUITE_P(
    Blocks, StateValidatorTest,
    ::testing::Values(
        StateCase{"asCreated", [](auto&) {}, nullptr},
        StateCase{"badMark", [](auto& b) { setField(b, kOffHeaderSize, 61); }, "mark 61 is not 60"},
        StateCase{"widthNotMultipleOf4", [](auto& b) { setField(b, kOffWidth, 30); }, "width 30"},
        StateCase{"versionAbove4", [](auto& b) { setField(b, kOffVersion, 9); }, "version 9 is above 4"},
        StateCase{"modeOutside", [](auto& b) { setField(b, kOffMode, 6); }, "mode 6 is outside 2..5"},
        StateCase{"totalTooLarge", [](auto& b) { setField(b, kOffHeight, 200); }, "luma size 384"},
        StateCase{"blockTooSmall", [](auto& b) { b.resize(b.size() - 1); }, "the block has"},
        StateCase{"chromaOffsetWrong", [](auto& b) { setField(b, kOffChromaPlane, 444); },
                  "chroma plane offset 444 should be 0"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace

}  // namespace kelvra::qeldrv32::validate
