// The movie object's play loop, pacing and sound set-up (see qd_movie.h).
#include "qellib/qd_movie.h"

#include <new>

#include "qellib/sound_device.h"
#include "qellib/wave_stream_handler.h"

// Holds everything init builds, dropped together by reset: the wall clock in use (the external one
// or the member steady clock), a device the library opened itself, the sound clock when there is
// sound, and the pacer running on whichever clock leads.
struct QDMOVIE::Playback {
    kelvra::qellib::SteadyClock steady;
    kelvra::qellib::MovieClock* wall = nullptr;
    std::unique_ptr<kelvra::qellib::SoundDevice> ownDevice;
    std::unique_ptr<kelvra::qellib::SoundClock> soundClock;
    std::unique_ptr<kelvra::qellib::FramePacer> pacer;
};

void* QDMOVIE::operator new(std::size_t size) { return ::operator new(size); }
void QDMOVIE::operator delete(void* memory) noexcept { ::operator delete(memory); }

QDMOVIE::QDMOVIE() = default;
QDMOVIE::~QDMOVIE() = default;

// The base hook accepts every frame without drawing it, so a plain QDMOVIE only paces through the
// stream.
int QDMOVIE::showFrame(int) { return 1; }

bool QDMOVIE::hasSound() const { return m_playback && m_playback->soundClock; }

// A failed init leaves m_playback null, because reset ran first, so a later play returns 0 at
// once.
int QDMOVIE::init(void* sound, void* soundBuffer, __STREAMHANDLER* handler, int) {
    reset();
    if (!handler || !(handler->dwFlags & (__STREAMHANDLER::kFlagVideo | __STREAMHANDLER::kFlagAudio))) return 0;
    pHandler = handler;
    auto playback = std::make_unique<Playback>();
    playback->wall = m_externalClock ? m_externalClock : &playback->steady;

    const bool silent = !sound && !soundBuffer;
    // The pair (1, 1) asks for the library's own device; any other mix of one null and one
    // non-null pointer is refused on the next line.
    const bool ownDevice = sound == reinterpret_cast<void*>(1) && soundBuffer == reinterpret_cast<void*>(1);
    if (!silent && !ownDevice && (!sound || !soundBuffer)) return 0;
    const bool audio = handler->dwFlags & __STREAMHANDLER::kFlagAudio;
    if (audio && !silent) {
        kelvra::qellib::AudioSink* sink = nullptr;
        if (ownDevice) {
            auto device = kelvra::qellib::SoundDevice::open(handler->wfAudio);
            if (!device) return 0;
            playback->ownDevice = std::move(*device);
            sink = playback->ownDevice.get();
        } else {
            sink = static_cast<kelvra::qellib::AudioSink*>(sound);
        }
        // A sound clock is built only for a stream with audio and a sound form that is not silent,
        // which is exactly what hasSound reports.
        playback->soundClock = std::make_unique<kelvra::qellib::SoundClock>(*sink, *playback->wall);
    }
    // A handler giving 0 microseconds a frame falls back to the library's default duration.
    const std::uint32_t micros = handler->nMicrosPerFrame ? handler->nMicrosPerFrame : kelvra::qellib::kDefaultWaveMicrosPerFrame;
    // With sound, pacing follows what has been heard; without it, pacing follows the wall clock
    // chosen above.
    kelvra::qellib::MovieClock& clock = playback->soundClock ? static_cast<kelvra::qellib::MovieClock&>(*playback->soundClock)
                                                     : *playback->wall;
    playback->pacer = std::make_unique<kelvra::qellib::FramePacer>(clock, micros);
    m_playback = std::move(playback);
    return 1;
}

void QDMOVIE::reset() {
    m_playback.reset();
    bDecoderValid = 0;
    nEndState = kEndNone;
}

void QDMOVIE::resetFrameTiming() {
    if (m_playback) m_playback->pacer->restart();
}

void QDMOVIE::queueSound(const void* data, int size) {
    // A track may switch the tag per frame; only PCM reaches the device.
    if (size > 0 && m_playback->soundClock && pHandler->wfAudio.wFormatTag == kelvra::qellib::kWaveFormatPcm)
        m_playback->soundClock->queue(data, static_cast<std::size_t>(size));
}

// Reads the next frame (and its sound) into the fields; false at the end.
bool QDMOVIE::readFrame(std::uint32_t& frame) {
    // The number is taken before reading because readNextVideoFrame moves nNextFrame on.
    frame = pHandler->nNextFrame;
    void* data = nullptr;
    int size = 0;
    const bool video = pHandler->dwFlags & __STREAMHANDLER::kFlagVideo;
    if (video) {
        size = pHandler->readNextVideoFrame(&data);
        if (size <= 0) return false;
    }
    if (pHandler->dwFlags & __STREAMHANDLER::kFlagAudio) {
        void* sound = nullptr;
        // Sound is read after the picture and queued at once; for a sound-only stream the sound
        // chunk also becomes the frame's data.
        const int bytes = pHandler->readNextAudioFrame(&sound);
        if (bytes > 0) queueSound(sound, bytes);
        if (!video) {
            if (bytes <= 0) return false;
            data = sound;
            size = bytes;
        }
    }
    pHandler->pCurrentBuffer = data;
    nFrame = frame;
    pFrameData = data;
    nFrameSize = size;
    nFramePalette = pHandler->nFramePalette;
    return true;
}

int QDMOVIE::play(int count) {
    if (!m_playback || !pHandler) return 0;
    bDecoderValid = 0;
    for (int i = 0; i < count; ++i) {
        std::uint32_t frame = 0;
        // A read failure while the stream still holds frames is a refused frame, not the end: the
        // seek puts the handler back on it, together with its sound, and the host sees
        // kEndBadFrame.
        if (!readFrame(frame)) {
            const bool video = pHandler->dwFlags & __STREAMHANDLER::kFlagVideo;
            if (video && pHandler->nNextFrame < pHandler->nFrames) {
                pHandler->seekFrame(static_cast<int>(pHandler->nNextFrame));
                nEndState = kEndBadFrame;
                return 0;
            }
            nEndState = kEndFinished;
            return 1;
        }
        // await returns true once the frame's whole slot has passed, so the hook then gets
        // kShowDecodeOnly but still decodes the frame.
        const bool late = m_playback->pacer->await(frame);
        if (!showFrame(late ? kShowDecodeOnly : 0)) {
            // Not decoded: the next run presents it again instead of skipping it.
            pHandler->seekFrame(static_cast<int>(frame));
            nEndState = kEndStopped;
            // Frames in one run are consecutive, so i > 0 means frame - 1 was taken in this run.
            // Example: play(5) from frame 10 takes 10 and 11 and is refused at 12 (i = 2), so the
            // handler goes back to 12 and bDecoderValid is 1.
            bDecoderValid = i > 0 ? 1 : 0;
            return 0;
        }
    }
    nEndState = kEndCountDone;
    return 1;
}
