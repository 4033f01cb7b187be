// The sound buffer: the last sound read stays until the next `sound` call,
// which releases it before reading, whether or not the new one exists.
#include <gtest/gtest.h>

#include "tests/ventrix/frontend/windows/window_fixture.h"
#include "ventrix/frontend/windows/headless_windows.h"
#include "ventrix/frontend/windows/sound_channel.h"
#include "ventrix/frontend/windows/window_services.h"

namespace kelvra::ventrix::frontend::windows::test {
namespace {

// Playing reads the whole file into the buffer, so b.wav replaces a.wav's bytes. A missing file
// returns false, leaves the buffer empty and prints nothing, so only two lines reach the
// transcript.
TEST(SoundChannel, BufferHoldsLastSoundUntilNextCall) {
    WindowFixture fx;
    fx.writeFile("a.wav", {1, 2, 3});
    fx.writeFile("b.wav", {4, 5});
    WindowBackend& backend = fx.platform.windowBackend();
    SoundChannel channel;
    const frontend::ResourceLoader loader = resourceLoader(fx.platform);

    EXPECT_TRUE(channel.play("a.wav", false, backend, loader));
    EXPECT_EQ(channel.buffer(), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(channel.play("b.wav", true, backend, loader));
    EXPECT_EQ(channel.buffer(), (std::vector<std::uint8_t>{4, 5}));
    EXPECT_FALSE(channel.play("missing.wav", false, backend, loader));
    EXPECT_TRUE(channel.buffer().empty());
    // A true second argument adds " wait" to the printed line.
    EXPECT_EQ(fx.platform.text(), "[sound] a.wav\n[sound] b.wav wait\n");
}

// Leading spaces and a sign are accepted, and parsing stops at the first non-digit. Text with no
// digits gives 0. Values past the int32 range clamp to its limits, as in the last two cases.
TEST(AnswerNumber, ReadsLeadingInteger) {
    struct Case {
        const char* answer;
        std::int32_t number;
    };
    const Case cases[] = {{"300", 300}, {" -1", -1}, {"+7x", 7}, {"abc", 0}, {"", 0},
                          {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    for (const Case& c : cases) EXPECT_EQ(answerNumber(c.answer), c.number) << c.answer;
}

}  // namespace
}  // namespace kelvra::ventrix::frontend::windows::test
