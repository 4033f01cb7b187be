// The Qel AVI stream handler (see qel_stream_handler.h).
#include "qellib/qel_stream_handler.h"

#include <string>

#include "common/base/file_io.h"
#include "qellib/avi_reader.h"

__QELSTREAMHANDLER::~__QELSTREAMHANDLER() = default;

// Clears the base fields and every owned buffer; shrink_to_fit also gives back the file's memory,
// which clear alone would keep.
void __QELSTREAMHANDLER::reset() {
    __STREAMHANDLER::reset();
    m_file.clear();
    m_file.shrink_to_fit();
    m_info = kelvra::qellib::QelAviInfo{};
    m_validator.reset();
    m_checked.clear();
    m_videoBuffer.clear();
    m_audioBuffer.clear();
    m_nextAudio = 0;
}

// The whole file is read into memory, and chunk offsets later index into that copy.
int __QELSTREAMHANDLER::initStreamer(const char* path, int) {
    if (!path) return fail("no file name");
    auto bytes = kelvra::readWholeFile(path);
    if (!bytes) return fail(bytes.error().message);
    return initFromBytes(std::move(*bytes));
}

int __QELSTREAMHANDLER::initFromBytes(std::vector<std::uint8_t> bytes) {
    // reset comes first, so a file that fails to parse leaves an empty handler rather than the
    // previous movie; the bytes are kept only once readQelAvi accepts them.
    reset();
    auto info = kelvra::qellib::readQelAvi(bytes);
    if (!info) return fail(info.error().message);
    m_file = std::move(bytes);
    m_info = std::move(*info);
    // One validator serves every frame, built from the stream's size and version.
    m_validator = std::make_unique<kelvra::qeldrv32::validate::FrameValidator>(
        kelvra::qeldrv32::validate::FrameParams::forState(m_info.width, m_info.height, m_info.version, 0));
    // One flag per frame, 0 until that frame has passed the validator.
    m_checked.assign(m_info.frameCount(), 0);
    nFrames = m_info.frameCount();
    nWidth = m_info.width;
    nHeight = m_info.height;
    nVersion = m_info.version;
    nBranches = static_cast<std::uint32_t>(m_info.branchStarts.size());
    // m_info.index holds raw bytes, so the entry count is its size divided by the entry size.
    nIndexEntries = static_cast<std::uint32_t>(m_info.index.size() / kelvra::qellib::kIndexEntrySize);
    nMicrosPerFrame = m_info.microsPerFrame;
    dwFlags = kFlagVideo | (m_info.wave ? kFlagAudio : 0);
    if (m_info.wave) wfAudio = *m_info.wave;
    return 1;
}

const std::uint8_t* __QELSTREAMHANDLER::getPalette(int number) {
    if (number < 0 || static_cast<std::size_t>(number) >= m_info.palettes.size()) return nullptr;
    return m_info.palettes[number].data();
}

const std::uint8_t* __QELSTREAMHANDLER::getLookup(int number) {
    if (number < 0 || static_cast<std::size_t>(number) >= m_info.lookups.size()) return nullptr;
    return m_info.lookups[number].data();
}

// Video and sound positions move together; an out-of-range frame returns 0 and leaves both
// unchanged.
int __QELSTREAMHANDLER::seekFrame(int frame) {
    if (frame < 0 || static_cast<std::uint32_t>(frame) >= nFrames) return 0;
    nNextFrame = static_cast<std::uint32_t>(frame);
    m_nextAudio = nNextFrame;
    return 1;
}

// Each frame is validated at most once, so a read after a seek skips the check. On failure
// nNextFrame is not moved, which is how play tells a refused frame from the end.
bool __QELSTREAMHANDLER::frameAcceptable(std::uint32_t frame, std::span<const std::uint8_t> data) {
    if (m_checked[frame]) return true;
    auto ok = m_validator->check(data.data(), data.size());
    if (!ok) {
        fail("frame " + std::to_string(frame) + " is malformed: " + ok.error().message);
        return false;
    }
    m_checked[frame] = 1;
    return true;
}

// The chunk is copied into m_videoBuffer, so the pointer handed back stays valid only until the
// next video read or reset.
int __QELSTREAMHANDLER::readNextVideoFrame(void** data) {
    if (!data || !(dwFlags & kFlagVideo) || nNextFrame >= nFrames) return 0;
    const auto& chunk = m_info.video[nNextFrame];
    const std::span<const std::uint8_t> bytes(m_file.data() + chunk.offset, chunk.size);
    if (!frameAcceptable(nNextFrame, bytes)) return 0;
    // Sound follows the picture: frames whose video was read without their
    // sound (a seek decoding forward) give up their sound.
    if (m_nextAudio < nNextFrame) m_nextAudio = nNextFrame;
    m_videoBuffer.assign(bytes.begin(), bytes.end());
    nFramePalette = m_info.framePalettes[nNextFrame];
    // The palette is read before nNextFrame moves, so it belongs to the frame just returned.
    ++nNextFrame;
    *data = m_videoBuffer.data();
    return static_cast<int>(chunk.size);
}

// Sound keeps its own position, so it runs out by its own count of audio chunks and then returns 0
// while video may continue.
int __QELSTREAMHANDLER::readNextAudioFrame(void** data) {
    if (!data || !(dwFlags & kFlagAudio) || m_nextAudio >= m_info.audio.size()) return 0;
    const auto& chunk = m_info.audio[m_nextAudio++];
    m_audioBuffer.assign(m_file.data() + chunk.offset, m_file.data() + chunk.offset + chunk.size);
    *data = m_audioBuffer.data();
    return static_cast<int>(chunk.size);
}

int __QELSTREAMHANDLER::getStartFrame(int branch, std::uint32_t* frame) {
    if (!frame || branch < 0 || static_cast<std::size_t>(branch) >= m_info.branchStarts.size()) return 0;
    *frame = m_info.branchStarts[branch];
    return 1;
}

const std::uint8_t* __QELSTREAMHANDLER::getIndex() {
    return m_info.index.empty() ? nullptr : m_info.index.data();
}
