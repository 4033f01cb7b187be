// Playback time: the clock interface pacing runs on, the wall clock, the
// clock that follows the sound output, and the frame pacer that decides when
// a frame is due and whether it is late. Fake clocks and sinks in the tests
// drive the same code as the real ones.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvra::qellib {

class MovieClock {
public:
    virtual ~MovieClock() = default;
    virtual std::int64_t nowMicros() = 0;
    // Returns at or after `micros` on this clock.
    virtual void waitUntil(std::int64_t micros) = 0;
};

class SteadyClock : public MovieClock {
public:
    std::int64_t nowMicros() override;
    void waitUntil(std::int64_t micros) override;
};

// Where sound goes: bytes queued for output and how many still wait.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual bool queue(const void* data, std::size_t size) = 0;
    virtual std::size_t queuedBytes() = 0;
    virtual std::uint32_t bytesPerSecond() const = 0;
    // Longest stretch the sink drains at once; the clock interpolates across it.
    virtual std::int64_t drainStepMicros() const = 0;
};

// Time as the listener hears it: the duration of everything queued and
// drained so far. While the sink has run dry it goes on with the wall clock,
// and sound queued after such a gap starts at the present moment, so the
// clock never stalls and never jumps back.
class SoundClock : public MovieClock {
public:
    SoundClock(AudioSink& sink, MovieClock& wall);

    // Queues sound and accounts for it on the time line.
    bool queue(const void* data, std::size_t size);

    std::int64_t nowMicros() override;
    void waitUntil(std::int64_t micros) override;

private:
    std::int64_t bytesToMicros(std::size_t bytes) const;

    AudioSink& m_sink;
    MovieClock& m_wall;
    std::int64_t m_queuedEnd = 0;   // time line position where queued sound ends
    std::size_t m_lastQueued = 0;   // sink level at the last reading
    std::int64_t m_lastChange = 0;  // wall time the level last changed
    std::int64_t m_lastNow = 0;
    std::int64_t m_anchorWall = 0;  // wall time and position of the last reading with sound queued
    std::int64_t m_anchorPos = 0;
    std::int64_t m_dryWall = -1;    // wall time the sink ran dry (estimated), -1 while it has sound
    std::int64_t m_dryPos = 0;      // time line position then
};

// Frames at a fixed duration from a base taken at the first frame after a
// restart. A frame whose whole display slot has passed is late.
class FramePacer {
public:
    FramePacer(MovieClock& clock, std::uint32_t microsPerFrame) : m_clock(clock), m_frameMicros(microsPerFrame) {}

    void restart() { m_started = false; }
    // Waits until `frame` is due; true when it is late (not to be shown).
    bool await(std::uint32_t frame);

private:
    MovieClock& m_clock;
    std::int64_t m_frameMicros;
    bool m_started = false;
    std::int64_t m_base = 0;
    std::uint32_t m_baseFrame = 0;
};

}  // namespace kelvra::qellib
