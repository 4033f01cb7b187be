// Clocks and frame pacing (see movie_clock.h).
#include "qellib/movie_clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kelvra::qellib {

namespace {
// Sleep in short steps so a clock that follows the sound is re-read often.
constexpr std::int64_t kMaxSleepMicros = 4000;
}

std::int64_t SteadyClock::nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SteadyClock::waitUntil(std::int64_t micros) {
    const auto delay = micros - nowMicros();
    if (delay > 0) std::this_thread::sleep_for(std::chrono::microseconds(delay));
}

SoundClock::SoundClock(AudioSink& sink, MovieClock& wall) : m_sink(sink), m_wall(wall) {
    m_lastChange = m_wall.nowMicros();
    m_dryWall = m_lastChange;
    m_anchorWall = m_lastChange;
}

std::int64_t SoundClock::bytesToMicros(std::size_t bytes) const {
    const auto rate = std::max<std::uint32_t>(1, m_sink.bytesPerSecond());
    return static_cast<std::int64_t>(bytes) * 1'000'000 / rate;
}

bool SoundClock::queue(const void* data, std::size_t size) {
    // Sound after a dry spell starts now, not where the last sound ended.
    const std::int64_t now = nowMicros();
    if (m_sink.queuedBytes() == 0) m_queuedEnd = std::max(m_queuedEnd, now);
    if (!m_sink.queue(data, size)) return false;
    m_queuedEnd += bytesToMicros(size);
    m_dryWall = -1;
    m_anchorWall = m_wall.nowMicros();
    m_anchorPos = now;
    return true;
}

std::int64_t SoundClock::nowMicros() {
    const std::int64_t wall = m_wall.nowMicros();
    const std::size_t queued = m_sink.queuedBytes();
    std::int64_t position;
    if (queued == 0) {
        if (m_dryWall < 0) {
            // It ran dry when the sound queued at the last reading was used up.
            m_dryPos = std::max(m_lastNow, m_queuedEnd);
            m_dryWall = std::min(wall, m_anchorWall + (m_dryPos - m_anchorPos));
        }
        position = m_dryPos + (wall - m_dryWall);
    } else {
        if (queued != m_lastQueued) m_lastChange = wall;
        // The sink drains in steps; between them, move on with the wall clock.
        const std::int64_t since = std::min(wall - m_lastChange, m_sink.drainStepMicros());
        position = m_queuedEnd - bytesToMicros(queued) + std::max<std::int64_t>(0, since);
        m_anchorWall = wall;
        m_anchorPos = std::max(m_lastNow, position);
    }
    m_lastQueued = queued;
    m_lastNow = std::max(m_lastNow, position);
    return m_lastNow;
}

void SoundClock::waitUntil(std::int64_t micros) {
    for (;;) {
        const std::int64_t left = micros - nowMicros();
        if (left <= 0) return;
        m_wall.waitUntil(m_wall.nowMicros() + std::min(left, kMaxSleepMicros));
    }
}

bool FramePacer::await(std::uint32_t frame) {
    const std::int64_t now = m_clock.nowMicros();
    if (!m_started || frame < m_baseFrame) {
        m_started = true;
        m_base = now;
        m_baseFrame = frame;
    }
    const std::int64_t due = m_base + std::int64_t(frame - m_baseFrame) * m_frameMicros;
    if (now >= due + m_frameMicros) return true;
    if (now < due) m_clock.waitUntil(due);
    return false;
}

}  // namespace kelvra::qellib
