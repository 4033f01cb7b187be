// Wave files through qellib's SDL2 sound device.
#include "ventrix/frontend/qt/wave_player.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "qellib/sound_device.h"
#include "qellib/wave_file.h"

namespace kelvra::ventrix::frontend::qt {

WavePlayer::WavePlayer() = default;
WavePlayer::~WavePlayer() = default;

void WavePlayer::stop() { m_device.reset(); }

bool WavePlayer::play(std::span<const std::uint8_t> wave, bool wait, const std::function<void()>& idle) {
    // The previous device is released before anything else, so a call that then fails leaves the
    // player with no device, as after stop().
    stop();
    auto data = qellib::readWave(wave);
    if (!data) return false;
    auto device = qellib::SoundDevice::open(data.value().format);
    if (!device) {
        std::fprintf(stderr, "ventrix: no sound: %s\n", device.error().message.c_str());
        return false;
    }
    m_device = std::move(device.value());
    // Only the samples are queued, at the offset and size readWave found in the file; a failed
    // queue releases the device again.
    if (!m_device->queue(wave.data() + data.value().dataOffset, data.value().dataSize)) {
        stop();
        return false;
    }
    // Polls every 5 ms until the device's queue is empty, calling idle first on each pass; without
    // wait it returns at once.
    while (wait && m_device->queuedBytes() > 0) {
        if (idle) idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace kelvra::ventrix::frontend::qt
