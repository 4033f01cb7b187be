// The base stream handler: allocation, field reset and the slots a handler
// does not support (see stream_handler.h).
#include "qellib/stream_handler.h"

#include <new>

// Class-specific allocation that forwards to the global operators, so handlers made by
// CreateWaveStreamer and freed by DestroyWaveStreamer pair through these two.
void* __STREAMHANDLER::operator new(std::size_t size) { return ::operator new(size); }
void __STREAMHANDLER::operator delete(void* memory) noexcept { ::operator delete(memory); }

__STREAMHANDLER::~__STREAMHANDLER() = default;

// Zeroes every public field and the error text, which is the empty state that reset promises. The
// wave handler reaches it through the base reset before it takes a new file.
void __STREAMHANDLER::clearFields() {
    nFrames = nWidth = nHeight = nVersion = nNextFrame = nBranches = dwFlags = 0;
    nIndexEntries = nMicrosPerFrame = nFramePalette = 0;
    wfAudio = QELWAVEFORMAT{};
    pCurrentBuffer = nullptr;
    m_error.clear();
}

void __STREAMHANDLER::reset() { clearFields(); }
// The unsupported initStreamer forms report their reason through fail, so errorText says why. The
// other default slots return 0 or null, the "nothing there" result each slot documents.
int __STREAMHANDLER::initStreamer(const QELSTREAMCALLBACKS*, int) {
    return fail("streams from callbacks are not supported");
}
int __STREAMHANDLER::initStreamer(std::uint32_t, std::uint32_t, int) {
    return fail("streams by number are not supported");
}
int __STREAMHANDLER::initStreamer(const char*, int) { return fail("this handler opens no files"); }
int __STREAMHANDLER::setLanguage(int) { return 0; }
const std::uint8_t* __STREAMHANDLER::getPalette(int) { return nullptr; }
const std::uint8_t* __STREAMHANDLER::getLookup(int) { return nullptr; }
int __STREAMHANDLER::seekFrame(int) { return 0; }
int __STREAMHANDLER::readNextVideoFrame(void**) { return 0; }
int __STREAMHANDLER::readNextAudioFrame(void**) { return 0; }
int __STREAMHANDLER::readNextTextFrame(void**) { return 0; }
int __STREAMHANDLER::getStartFrame(int, std::uint32_t*) { return 0; }
const std::uint8_t* __STREAMHANDLER::getIndex() { return nullptr; }
