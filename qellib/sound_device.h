// Sound output on SDL2 audio (audio subsystem only): a device opened for one
// PCM format that takes queued sound. When no real device opens, the
// process falls back to SDL's dummy driver, which drains in real time, so
// playback stays silent but correctly paced. Sunvel opens one per run of
// play and hands it to QDMOVIE::init; QDMOVIE opens its own for init(1, 1).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/base/result.h"
#include "qellib/movie_clock.h"
#include "qellib/wave_format.h"

namespace kelvra::qellib {

class SoundDevice : public AudioSink {
public:
    static kelvra::Result<std::unique_ptr<SoundDevice>> open(const QELWAVEFORMAT& format);
    ~SoundDevice() override;
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    bool queue(const void* data, std::size_t size) override;
    std::size_t queuedBytes() override;
    std::uint32_t bytesPerSecond() const override { return m_format.nAvgBytesPerSec; }
    std::int64_t drainStepMicros() const override { return m_stepMicros; }

    const QELWAVEFORMAT& format() const { return m_format; }
    // The SDL driver in use ("dummy" after the fallback).
    std::string driverName() const;

private:
    SoundDevice(std::uint32_t device, const QELWAVEFORMAT& format, std::int64_t stepMicros)
        : m_device(device), m_format(format), m_stepMicros(stepMicros) {}
    std::uint32_t m_device;
    QELWAVEFORMAT m_format;
    std::int64_t m_stepMicros;
};

}  // namespace kelvra::qellib
