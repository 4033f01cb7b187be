// `sound` on the speakers: a wave file held in memory played through SDL2
// audio (qellib's sound device, which falls back to SDL's silent but
// real-time dummy driver), asynchronously or waiting, stopped by the next one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace kelvra::qellib {
class SoundDevice;
}

namespace kelvra::ventrix::frontend::qt {

class WavePlayer {
public:
    WavePlayer();
    ~WavePlayer();

    // Starts the file's samples; with `wait`, returns when they have been
    // played, calling `idle` meanwhile so windows stay live. False when the
    // bytes are not a PCM wave file or no device opens (nothing plays).
    bool play(std::span<const std::uint8_t> wave, bool wait, const std::function<void()>& idle);
    void stop();

private:
    std::unique_ptr<qellib::SoundDevice> m_device;
};

}  // namespace kelvra::ventrix::frontend::qt
