// `QDMOVIE`: presents a movie's frames through the host's `showFrame` hook at
// the movie's rate. The clock follows the sound output when there is sound;
// a frame whose display slot has already passed goes to the hook with bit 0
// of its flags set (decode in quick mode, do not show). Sunvel derives its
// player movie from it; the tests derive probes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "qellib/movie_clock.h"
#include "qellib/stream_handler.h"

class QDMOVIE {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* memory) noexcept;

    QDMOVIE();
    QDMOVIE(const QDMOVIE&) = delete;
    QDMOVIE& operator=(const QDMOVIE&) = delete;

    // Slots, in order.
    // Called once a frame with the frame in the fields below; 0 ends play.
    virtual int showFrame(int flags);
    virtual ~QDMOVIE();
    // Sound forms: (device, its buffer): a qellib::AudioSink the caller opened
    // (a qellib::SoundDevice), buffer any non-null word; (1, 1): the library
    // opens the default device for the handler's wave format; (0, 0): silent.
    // A movie without sound plays silently in every form. Nonzero = ready.
    virtual int init(void* sound, void* soundBuffer, __STREAMHANDLER* handler, int reserved);
    // Drops the sound and the clock (init sets them again); the handler keeps its position.
    virtual void reset();
    // Presents up to `count` frames from the handler's next frame; returns
    // when they are done, the stream ends, or showFrame returns 0. A frame
    // refused by showFrame is read again by the next play.
    virtual int play(int count);
    // The next frame is due at once; nothing is skipped to catch up.
    virtual void resetFrameTiming();

    // Replaces the wall clock that pacing and the sound clock run on (not
    // owned; null restores the real one). Takes effect at the next init.
    void setClock(kelvra::qellib::MovieClock* clock) { m_externalClock = clock; }

    static constexpr int kShowDecodeOnly = 1;  // flag bit 0 of showFrame
    // End word after play.
    static constexpr int kEndNone = 0;       // not played since reset
    static constexpr int kEndFinished = 1;   // ran to the end of the stream
    static constexpr int kEndStopped = 2;    // showFrame returned 0
    static constexpr int kEndCountDone = 3;  // presented `count` frames
    // The next frame could not be read although the stream has it (the frame
    // validator refused it): not the movie's end. The handler stays on it.
    static constexpr int kEndBadFrame = 4;

    __STREAMHANDLER* pHandler = nullptr;  // set by the host before init
    std::uint32_t nFrame = 0;             // number of the frame being shown
    void* pFrameData = nullptr;           // its data (a video frame, or sound for a sound-only stream)
    int nFrameSize = 0;
    std::uint32_t nFramePalette = 0;      // its palette number
    // Set only when decoding forward from frame nFrame - 1 onto the decoder's
    // present picture gives correct pictures: after a run that showFrame
    // ended on frame nFrame, having taken nFrame - 1 in the same run. The hook
    // decodes every frame it takes and none it refuses, so the decoder then
    // holds frame nFrame - 1 and a seek may go on from it instead of a key
    // frame (the host reads from nFrame on). 0 in every other case.
    int bDecoderValid = 0;
    int nEndState = kEndNone;

    bool hasSound() const;

private:
    void queueSound(const void* data, int size);
    bool readFrame(std::uint32_t& frame);

    struct Playback;
    std::unique_ptr<Playback> m_playback;
    kelvra::qellib::MovieClock* m_externalClock = nullptr;
};
