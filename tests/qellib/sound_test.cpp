// Sound output on SDL's dummy driver (the tests' environment sets it): the
// device takes and drains sound, init's three forms, and one real-clock run.
#include <gtest/gtest.h>

#include <chrono>

#include "qellib/qd_movie.h"
#include "qellib/qel_stream_handler.h"
#include "qellib/sound_device.h"
#include "qellib/wave_file.h"
#include "qellib/wave_stream_handler.h"
#include "tests/qellib/test_movie.h"

namespace kelvra::qellib::test {
namespace {

TEST(SoundDevice, OpensAndDrainsInRealTime) {
    auto device = SoundDevice::open(pcmFormat(22050, 1, 16));
    ASSERT_TRUE(device) << device.error().message;
    // At 22050 Hz, mono, 16-bit the device takes 44100 bytes a second, so these 4410 zero bytes
    // are a tenth of a second of silence.
    std::vector<std::uint8_t> tenth(4410);
    ASSERT_TRUE((*device)->queue(tenth.data(), tenth.size()));
    EXPECT_GT((*device)->queuedBytes(), 0u);
    // The queue is polled every 5 ms with a 5 s cap, so a device that never drains fails the check
    // below instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((*device)->queuedBytes() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ((*device)->queuedBytes(), 0u);
}

TEST(SoundDevice, RefusesFormatsItCannotPlay) {
    auto format = pcmFormat(22050, 1, 16);
    // Tag 3 replaces the PCM tag that pcmFormat sets, and the second open asks for six channels;
    // each open must fail.
    format.wFormatTag = 3;
    EXPECT_FALSE(SoundDevice::open(format));
    EXPECT_FALSE(SoundDevice::open(pcmFormat(22050, 6, 16)));
}

// Counts every showFrame call, and in late those whose flags carry kShowDecodeOnly; returning 1
// accepts every frame, so a run ends only at the movie's end.
class Counter : public QDMOVIE {
public:
    int showFrame(int flags) override {
        ++shown;
        if (flags & kShowDecodeOnly) ++late;
        return 1;
    }
    int shown = 0;
    int late = 0;
};

TEST(MovieSound, EveryInitFormWorksForAMovieWithSound) {
    TestMovieLayout layout;
    layout.audio = true;
    layout.frames = 2;
    __QELSTREAMHANDLER handler;
    ASSERT_TRUE(handler.initFromBytes(buildTestAvi(layout).bytes));
    // Each form is one way of passing sound to init, and sounding is what hasSound must then
    // report.
    struct Form {
        const char* name;
        bool callerDevice;  // (device, buffer) with a device the caller opened
        void* sound;
        bool sounding;
    };
    const Form forms[] = {{"device", true, nullptr, true},
                          {"(1, 1)", false, reinterpret_cast<void*>(1), true},
                          {"(0, 0)", false, nullptr, false}};
    for (const auto& form : forms) {
        // The dummy driver has a single device: each form gets it in turn.
        std::unique_ptr<SoundDevice> device;
        void* sound = form.sound;
        // The caller's device is opened with the movie's own audio format, and its pointer is
        // passed as both init arguments.
        if (form.callerDevice) {
            auto opened = SoundDevice::open(handler.wfAudio);
            ASSERT_TRUE(opened) << opened.error().message;
            device = std::move(*opened);
            sound = device.get();
        }
        std::unique_ptr<Counter> movie(new Counter);
        // The same handler serves every form, so it is rewound here because the previous play read
        // it to the end.
        handler.seekFrame(0);
        ASSERT_TRUE(movie->init(sound, sound, &handler, 0)) << form.name;
        EXPECT_EQ(movie->hasSound(), form.sounding) << form.name;
        movie->play(0x7FFFFFFF);
        EXPECT_EQ(movie->shown, 2) << form.name;
        // An end state of 0 or 1 is a normal end; larger words such as kEndBadFrame mark a run
        // that stopped early.
        EXPECT_LE(movie->nEndState, 1) << form.name;
    }
}

TEST(MovieSound, RealClockPacesAMovieWithSoundWithin150ms) {
    TestMovieLayout layout;
    layout.audio = true;
    layout.frames = 10;  // one second at 10 frames/s
    __QELSTREAMHANDLER handler;
    ASSERT_TRUE(handler.initFromBytes(buildTestAvi(layout).bytes));
    std::unique_ptr<Counter> movie(new Counter);
    // Passing (1, 1) asks init to provide the sound itself, with no device from the caller, as the
    // second form above shows.
    ASSERT_TRUE(movie->init(reinterpret_cast<void*>(1), reinterpret_cast<void*>(1), &handler, 0));
    ASSERT_TRUE(movie->hasSound());
    // The clock spans the whole play call, so device start-up and the wait for the last frame both
    // count against the 150 ms margin.
    const auto start = std::chrono::steady_clock::now();
    movie->play(0x7FFFFFFF);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(movie->shown, 10);
    // The last frame is shown 900 ms after the first.
    EXPECT_NEAR(double(elapsed.count()), 900.0, 150.0);
}

// 8000 one-byte samples at 8000 Hz are one second of sound; cut into 200 000 µs frames that gives
// five sound-only frames, and each one is shown once.
TEST(MovieSound, AWavFilePlaysAsSoundOnlyFrames) {
    TempDir dir;
    writeFile(dir.file("a.wav"), buildWave(pcmFormat(8000, 1, 8), std::vector<std::uint8_t>(8000, 128)));
    std::unique_ptr<__STREAMHANDLER> handler(new __WAVESTREAMHANDLER(200'000));
    ASSERT_TRUE(handler->initStreamer(dir.file("a.wav").c_str(), 2));
    std::unique_ptr<Counter> movie(new Counter);
    ASSERT_TRUE(movie->init(reinterpret_cast<void*>(1), reinterpret_cast<void*>(1), handler.get(), 0));
    movie->play(0x7FFFFFFF);
    EXPECT_EQ(movie->shown, 5);
    EXPECT_LE(movie->nEndState, 1);
}

}  // namespace
}  // namespace kelvra::qellib::test
