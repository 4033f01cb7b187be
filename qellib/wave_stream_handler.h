// `__WAVESTREAMHANDLER`: a WAV file served as a stream of audio frames, one
// per movie frame, so that Sunvel can play a WAV file on its own and attach
// one to a branch as a track. Frames last `microsPerFrame` (the movie's frame
// duration when the creator passes it; a 15 frames/s default otherwise).
#pragma once

#include <cstdint>
#include <vector>

#include "qellib/stream_handler.h"
#include "qellib/wave_file.h"

namespace kelvra::qellib {
inline constexpr std::uint32_t kDefaultWaveMicrosPerFrame = 66'667;
}

class __WAVESTREAMHANDLER : public __STREAMHANDLER {
public:
    explicit __WAVESTREAMHANDLER(std::uint32_t microsPerFrame = kelvra::qellib::kDefaultWaveMicrosPerFrame);
    ~__WAVESTREAMHANDLER() override;

    void reset() override;  // keeps the frame duration
    using __STREAMHANDLER::initStreamer;
    int initStreamer(const char* path, int buffers) override;
    int seekFrame(int frame) override;
    int readNextAudioFrame(void** data) override;
    int getStartFrame(int branch, std::uint32_t* frame) override;

    int initFromBytes(std::vector<std::uint8_t> bytes);
    std::uint32_t frameBytes() const { return m_frameBytes; }

private:
    std::uint32_t m_frameMicros;
    std::vector<std::uint8_t> m_file;
    kelvra::qellib::WaveData m_wave;
    std::uint32_t m_frameBytes = 0;
    std::vector<std::uint8_t> m_buffer;
};

// A wave streamer for a track; freed with DestroyWaveStreamer or delete.
__STREAMHANDLER* CreateWaveStreamer(std::uint32_t microsPerFrame = kelvra::qellib::kDefaultWaveMicrosPerFrame);
// A track bound to a movie: its frames last as long as the movie's.
__STREAMHANDLER* CreateWaveStreamer(const __STREAMHANDLER& movie);
void DestroyWaveStreamer(__STREAMHANDLER* streamer);
