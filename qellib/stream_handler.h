// The stream handlers Sunvel reads movies and sounds through: the base
// `__STREAMHANDLER` with its virtual slots in their fixed order, the Qel AVI
// handler and the WAV handler (own headers). The public fields are what
// Sunvel and its track-switching handler read and write between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "qellib/wave_format.h"

// Source callbacks of the first initStreamer form. The library reads files
// only; the form is kept for its slot and always fails.
struct QELSTREAMCALLBACKS {
    void* context = nullptr;
    std::size_t (*read)(void* context, void* buffer, std::size_t size) = nullptr;
};

class __STREAMHANDLER {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* memory) noexcept;

    __STREAMHANDLER() = default;
    __STREAMHANDLER(const __STREAMHANDLER&) = delete;
    __STREAMHANDLER& operator=(const __STREAMHANDLER&) = delete;

    // Slots, in order. Results: nonzero = success unless stated otherwise.
    virtual ~__STREAMHANDLER();
    virtual void reset();  // closes the source; every field back to 0
    virtual int initStreamer(const QELSTREAMCALLBACKS* callbacks, int buffers);
    virtual int initStreamer(std::uint32_t first, std::uint32_t second, int buffers);
    virtual int initStreamer(const char* path, int buffers);
    virtual int setLanguage(int language);
    // 256 RGB triples and padding; bit 0 of byte 1023 is the palette's flag. Null: no such palette.
    virtual const std::uint8_t* getPalette(int number);
    // The LZ-packed 65,536-byte lookup table of mode 3. Null: no such palette.
    virtual const std::uint8_t* getLookup(int number);
    // The next read gives `frame`; 0 when there is no such frame.
    virtual int seekFrame(int frame);
    // Set *data to the next frame and return its size in bytes; 0 at the end
    // (or when the frame is refused; errorText() says why). The data stays
    // valid until the next read of the same kind and may be changed by the reader.
    virtual int readNextVideoFrame(void** data);
    virtual int readNextAudioFrame(void** data);
    virtual int readNextTextFrame(void** data);
    // First frame of `branch` into *frame; 0: no such branch.
    virtual int getStartFrame(int branch, std::uint32_t* frame);
    // nIndexEntries 16-byte idx1 entries (id, flags, offset, size); flag 0x10 = key frame.
    virtual const std::uint8_t* getIndex();

    // Drops read-ahead. Frames are read on demand, so nothing is held ahead.
    void flush_buffer() {}

    const std::string& errorText() const { return m_error; }

    // Readable state.
    static constexpr std::uint32_t kFlagVideo = 2;
    static constexpr std::uint32_t kFlagAudio = 4;
    std::uint32_t nFrames = 0;
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    QELWAVEFORMAT wfAudio{};          // wFormatTag is the tag switched per audio frame
    std::uint32_t nVersion = 0;       // stream version 0..4 (also the palette kind)
    std::uint32_t nNextFrame = 0;     // number of the frame the next video read gives
    std::uint32_t nBranches = 0;
    std::uint32_t dwFlags = 0;        // kFlagVideo, kFlagAudio
    std::uint32_t nIndexEntries = 0;  // two a frame when the movie has sound
    std::uint32_t nMicrosPerFrame = 0;
    std::uint32_t nFramePalette = 0;  // palette number of the frame read last
    void* pCurrentBuffer = nullptr;   // set by the reader's owner after its own reads

protected:
    int fail(std::string message) {
        m_error = std::move(message);
        return 0;
    }
    void clearFields();

    std::string m_error;
};
