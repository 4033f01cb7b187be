// Pacing against a fake clock: frame deadlines, late frames, restarts of the
// clock, the sound clock following a sink, and QDMOVIE's play loop.
#include <gtest/gtest.h>

#include <functional>

#include "qellib/movie_clock.h"
#include "qellib/qd_movie.h"
#include "qellib/qel_stream_handler.h"
#include "tests/qellib/test_movie.h"

namespace kelvra::qellib::test {
namespace {

// Time moves only when someone waits or the test advances it.
class FakeClock : public MovieClock {
public:
    std::int64_t nowMicros() override { return m_now; }
    void waitUntil(std::int64_t micros) override {
        if (micros > m_now) m_now = micros;
        if (onWait) onWait(m_now);
    }
    void advance(std::int64_t micros) {
        m_now += micros;
        if (onWait) onWait(m_now);
    }
    std::function<void(std::int64_t)> onWait;

private:
    std::int64_t m_now = 1'000'000;
};

// Drains exactly in step with the fake clock's time, in steps of `step`.
class FakeSink : public AudioSink {
public:
    FakeSink(FakeClock& clock, std::uint32_t bytesPerSecond) : m_clock(clock), m_rate(bytesPerSecond) {
        m_clock.onWait = [this](std::int64_t) { drain(); };
        m_last = clock.nowMicros();
    }
    bool queue(const void*, std::size_t size) override {
        drain();
        if (m_queued == 0) m_last = m_clock.nowMicros();
        m_queued += size;
        total += size;
        return true;
    }
    std::size_t queuedBytes() override {
        drain();
        return m_queued;
    }
    std::uint32_t bytesPerSecond() const override { return m_rate; }
    std::int64_t drainStepMicros() const override { return 0; }
    std::size_t total = 0;
    bool stalled = false;  // the device stops draining (a stuck output)

private:
    void drain() {
        const std::int64_t now = m_clock.nowMicros();
        if (stalled) { m_last = now; return; }
        const std::size_t bytes = static_cast<std::size_t>((now - m_last) * m_rate / 1'000'000);
        if (bytes == 0) return;
        m_last += static_cast<std::int64_t>(bytes) * 1'000'000 / m_rate;
        m_queued -= std::min(m_queued, bytes);
        if (m_queued == 0) m_last = now;
    }
    FakeClock& m_clock;
    std::uint32_t m_rate;
    std::size_t m_queued = 0;
    std::int64_t m_last = 0;
};

TEST(FramePacer, WaitsForEachFrameAndFlagsLateOnes) {
    FakeClock clock;
    FramePacer pacer(clock, 100'000);
    const std::int64_t start = clock.nowMicros();
    EXPECT_FALSE(pacer.await(0));
    EXPECT_EQ(clock.nowMicros(), start);
    EXPECT_FALSE(pacer.await(1));
    EXPECT_EQ(clock.nowMicros(), start + 100'000);
    clock.advance(150'000);  // frame 2 is due at 200 ms; now 250 ms: inside its slot
    EXPECT_FALSE(pacer.await(2));
    EXPECT_EQ(clock.nowMicros(), start + 250'000);
    clock.advance(100'000);  // now 350 ms; frame 3's slot ended at 400 ms, not yet
    EXPECT_FALSE(pacer.await(3));
    clock.advance(100'000);  // now 450 ms: frame 4 (400..500) still on time
    EXPECT_FALSE(pacer.await(4));
    clock.advance(200'000);  // now 650 ms: frame 5's slot (500..600) has passed
    EXPECT_TRUE(pacer.await(5));
    EXPECT_FALSE(pacer.await(6));
}

TEST(FramePacer, RestartMakesTheNextFrameDueAtOnce) {
    FakeClock clock;
    FramePacer pacer(clock, 100'000);
    pacer.await(0);
    clock.advance(5'000'000);  // a long pause
    pacer.restart();
    const std::int64_t resumed = clock.nowMicros();
    EXPECT_FALSE(pacer.await(1));
    EXPECT_EQ(clock.nowMicros(), resumed);
    EXPECT_FALSE(pacer.await(2));
    EXPECT_EQ(clock.nowMicros(), resumed + 100'000);
}

TEST(SoundClock, FollowsWhatTheSinkHasPlayed) {
    FakeClock wall;
    FakeSink sink(wall, 10'000);  // 10,000 bytes a second
    SoundClock clock(sink, wall);
    const std::int64_t start = clock.nowMicros();
    std::vector<std::uint8_t> second(10'000);
    ASSERT_TRUE(clock.queue(second.data(), second.size()));
    wall.advance(400'000);
    EXPECT_EQ(clock.nowMicros() - start, 400'000);
    sink.stalled = true;  // output stuck: the clock must wait for it
    wall.advance(300'000);
    EXPECT_EQ(clock.nowMicros() - start, 400'000);
    sink.stalled = false;
    wall.advance(100'000);
    EXPECT_EQ(clock.nowMicros() - start, 500'000);
}

TEST(SoundClock, RunsOnTheWallClockWhileDryAndNeverGoesBack) {
    FakeClock wall;
    FakeSink sink(wall, 10'000);
    SoundClock clock(sink, wall);
    const std::int64_t start = clock.nowMicros();
    std::vector<std::uint8_t> tenth(1'000);
    clock.queue(tenth.data(), tenth.size());
    wall.advance(600'000);  // 100 ms of sound, then 500 ms of nothing
    const std::int64_t dry = clock.nowMicros() - start;
    EXPECT_EQ(dry, 600'000);
    clock.queue(tenth.data(), tenth.size());
    EXPECT_GE(clock.nowMicros() - start, dry);
    wall.advance(50'000);
    EXPECT_EQ(clock.nowMicros() - start, 650'000);
}

// Records every showFrame call and can act in it.
class ProbeMovie : public QDMOVIE {
public:
    struct Call {
        std::uint32_t frame;
        int flags;
        std::int64_t time;
    };
    int showFrame(int flags) override {
        calls.push_back({nFrame, flags, clock ? clock->nowMicros() : 0});
        if (onShow) return onShow(*this);
        return 1;
    }
    std::vector<Call> calls;
    FakeClock* clock = nullptr;
    std::function<int(ProbeMovie&)> onShow;
};

class MoviePlayback : public ::testing::Test {
protected:
    void open(const TestMovieLayout& layout) {
        m_avi = buildTestAvi(layout);
        ASSERT_TRUE(m_handler.initFromBytes(m_avi.bytes)) << m_handler.errorText();
        m_movie.reset(new ProbeMovie);
        m_movie->clock = &m_clock;
        m_movie->setClock(&m_clock);
        m_movie->pHandler = &m_handler;
    }
    // Opened, and the movie set up to play it without sound.
    void load(const TestMovieLayout& layout) {
        open(layout);
        ASSERT_TRUE(m_movie->init(nullptr, nullptr, &m_handler, 0));
    }
    FakeClock m_clock;
    TestAvi m_avi;
    __QELSTREAMHANDLER m_handler;
    std::unique_ptr<ProbeMovie> m_movie;
};

TEST_F(MoviePlayback, PresentsEveryFrameAtTheMovieRate) {
    ASSERT_NO_FATAL_FAILURE(load({}));  // 6 frames at 10 frames/s
    const std::int64_t start = m_clock.nowMicros();
    m_movie->play(0x7FFFFFFF);
    ASSERT_EQ(m_movie->calls.size(), 6u);
    for (std::uint32_t f = 0; f < 6; ++f) {
        EXPECT_EQ(m_movie->calls[f].frame, f);
        EXPECT_EQ(m_movie->calls[f].flags, 0);
        EXPECT_EQ(m_movie->calls[f].time - start, std::int64_t(f) * 100'000);
    }
    EXPECT_LE(m_movie->nEndState, 1);
    EXPECT_EQ(m_movie->bDecoderValid, 0);
}

TEST_F(MoviePlayback, SlowFramesMakeLaterOnesLateUntilCaughtUp) {
    ASSERT_NO_FATAL_FAILURE(load({.frames = 8}));
    m_movie->onShow = [this](ProbeMovie& movie) {
        if (movie.nFrame == 1) m_clock.advance(350'000);  // frame 1 takes 350 ms to show
        return 1;
    };
    m_movie->play(0x7FFFFFFF);
    std::vector<int> flags;
    for (const auto& call : m_movie->calls) flags.push_back(call.flags);
    // After frame 1, time is 450 ms: frames 2 and 3 (slots ending 300, 400 ms)
    // are late; frame 4 (400..500 ms) is on time.
    EXPECT_EQ(flags, (std::vector<int>{0, 0, 1, 1, 0, 0, 0, 0}));
}

TEST_F(MoviePlayback, ResetFrameTimingSkipsNothingAfterAPause) {
    ASSERT_NO_FATAL_FAILURE(load({}));
    m_movie->onShow = [this](ProbeMovie& movie) {
        if (movie.nFrame == 2) {  // paused here for two seconds, the clock reset throughout
            for (int i = 0; i < 20; ++i) {
                m_clock.advance(100'000);
                movie.resetFrameTiming();
            }
        }
        return 1;
    };
    m_movie->play(0x7FFFFFFF);
    ASSERT_EQ(m_movie->calls.size(), 6u);
    for (const auto& call : m_movie->calls) EXPECT_EQ(call.flags, 0) << "frame " << call.frame;
    EXPECT_EQ(m_movie->calls[3].time, m_movie->calls[2].time + 2'000'000);
}

TEST_F(MoviePlayback, AFrameShowFrameRefusesIsPresentedAgainByTheNextRun) {
    ASSERT_NO_FATAL_FAILURE(load({}));
    m_movie->onShow = [](ProbeMovie& movie) { return movie.nFrame == 3 ? 0 : 1; };
    EXPECT_EQ(m_movie->play(0x7FFFFFFF), 0);
    EXPECT_GT(m_movie->nEndState, 1);
    EXPECT_EQ(m_handler.nNextFrame, 3u);
    m_movie->onShow = nullptr;
    m_movie->reset();
    ASSERT_TRUE(m_movie->init(nullptr, nullptr, &m_handler, 0));
    m_movie->play(0x7FFFFFFF);
    std::vector<std::uint32_t> frames;
    for (const auto& call : m_movie->calls) frames.push_back(call.frame);
    EXPECT_EQ(frames, (std::vector<std::uint32_t>{0, 1, 2, 3, 3, 4, 5}));
    EXPECT_LE(m_movie->nEndState, 1);
}

TEST_F(MoviePlayback, CountLimitsTheFramesAndFieldsDescribeTheFrame) {
    ASSERT_NO_FATAL_FAILURE(load({.palettes = 2}));
    m_movie->onShow = [this](ProbeMovie& movie) {
        const auto& expected = m_avi.frames[movie.nFrame];
        EXPECT_EQ(movie.nFrameSize, int(expected.size()));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), static_cast<std::uint8_t*>(movie.pFrameData)));
        EXPECT_EQ(movie.nFramePalette, movie.nFrame % 2);
        EXPECT_EQ(movie.pHandler->pCurrentBuffer, movie.pFrameData);
        return 1;
    };
    EXPECT_EQ(m_movie->play(4), 1);
    EXPECT_EQ(m_movie->calls.size(), 4u);
    EXPECT_GT(m_movie->nEndState, 1);
    m_movie->play(10);
    EXPECT_EQ(m_movie->calls.size(), 6u);
    EXPECT_LE(m_movie->nEndState, 1);
}

TEST_F(MoviePlayback, WithSoundTheClockFollowsTheSink) {
    TestMovieLayout layout;
    layout.audio = true;  // 4,410 bytes a frame at 44,100 bytes a second: exactly 100 ms
    layout.frames = 5;
    open(layout);
    FakeSink sink(m_clock, 44'100);
    int buffer = 0;
    ASSERT_TRUE(m_movie->init(&sink, &buffer, &m_handler, 0));
    ASSERT_TRUE(m_movie->hasSound());
    m_movie->onShow = [&sink](ProbeMovie& movie) {
        // The output stalls for 300 ms while frame 1 is shown: later frames wait for it.
        if (movie.nFrame == 1) {
            sink.stalled = true;
            movie.clock->advance(300'000);
            sink.stalled = false;
        }
        return 1;
    };
    const std::int64_t start = m_clock.nowMicros();
    m_movie->play(0x7FFFFFFF);
    ASSERT_EQ(m_movie->calls.size(), 5u);
    EXPECT_EQ(sink.total, 5u * layout.audioBytesPerFrame);
    for (const auto& call : m_movie->calls) EXPECT_EQ(call.flags, 0);
    // Within one sleep step of the sound clock's wait.
    EXPECT_NEAR(double(m_movie->calls[1].time - start), 100'000, 5'000);
    EXPECT_NEAR(double(m_movie->calls[2].time - start), 500'000, 5'000);
    EXPECT_NEAR(double(m_movie->calls[3].time - start), 600'000, 5'000);
}

// Switches the format tag per audio frame, as a track-switching handler does.
class TagSwitchingHandler : public __QELSTREAMHANDLER {
public:
    int readNextAudioFrame(void** data) override {
        const int size = __QELSTREAMHANDLER::readNextAudioFrame(data);
        wfAudio.wFormatTag = (m_reads++ % 2) ? 0 : 1;
        return size;
    }

private:
    int m_reads = 0;
};

TEST_F(MoviePlayback, SoundFollowsTheFormatTagOfEachAudioFrame) {
    TestMovieLayout layout;
    layout.audio = true;
    TagSwitchingHandler handler;
    ASSERT_TRUE(handler.initFromBytes(buildTestAvi(layout).bytes));
    FakeSink sink(m_clock, 44'100);
    std::unique_ptr<ProbeMovie> movie(new ProbeMovie);
    movie->setClock(&m_clock);
    int buffer = 0;
    ASSERT_TRUE(movie->init(&sink, &buffer, &handler, 0));
    movie->play(0x7FFFFFFF);
    EXPECT_EQ(movie->calls.size(), 6u);
    EXPECT_EQ(sink.total, 3u * layout.audioBytesPerFrame);  // frames 0, 2 and 4 carry PCM
}

TEST_F(MoviePlayback, InitNeedsAnOpenHandlerAndAKnownSoundForm) {
    open(TestMovieLayout{});
    __QELSTREAMHANDLER closed;
    EXPECT_EQ(m_movie->init(nullptr, nullptr, &closed, 0), 0);
    EXPECT_EQ(m_movie->init(nullptr, nullptr, nullptr, 0), 0);
    int buffer = 0;
    EXPECT_EQ(m_movie->init(nullptr, &buffer, &m_handler, 0), 0);
    EXPECT_EQ(m_movie->play(5), 0);
    EXPECT_TRUE(m_movie->calls.empty());
}

}  // namespace
}  // namespace kelvra::qellib::test
