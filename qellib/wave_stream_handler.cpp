// The WAV stream handler (see wave_stream_handler.h).
#include "qellib/wave_stream_handler.h"

#include <algorithm>

#include "common/base/file_io.h"

// A zero duration is replaced by the default; otherwise every frame would be cut down to a single
// sample.
__WAVESTREAMHANDLER::__WAVESTREAMHANDLER(std::uint32_t microsPerFrame)
    : m_frameMicros(microsPerFrame ? microsPerFrame : kelvra::qellib::kDefaultWaveMicrosPerFrame) {}

__WAVESTREAMHANDLER::~__WAVESTREAMHANDLER() = default;

// The base reset clears the public fields first. shrink_to_fit releases the file's memory.
// m_frameMicros is kept, so a reopened file plays at the same pace.
void __WAVESTREAMHANDLER::reset() {
    __STREAMHANDLER::reset();
    m_file.clear();
    m_file.shrink_to_fit();
    m_wave = kelvra::qellib::WaveData{};
    m_frameBytes = 0;
    m_buffer.clear();
}

int __WAVESTREAMHANDLER::initStreamer(const char* path, int) {
    if (!path) return fail("no file name");
    auto bytes = kelvra::readWholeFile(path);
    if (!bytes) return fail(bytes.error().message);
    return initFromBytes(std::move(*bytes));
}

// Resets first, so a failed open leaves the handler empty instead of still holding the previous
// file. The bytes move into m_file only after readWave succeeds, because m_wave's offsets index
// into them.
int __WAVESTREAMHANDLER::initFromBytes(std::vector<std::uint8_t> bytes) {
    reset();
    auto wave = kelvra::qellib::readWave(bytes);
    if (!wave) return fail(wave.error().message);
    if (wave->dataSize == 0) return fail("the WAV file holds no samples");
    m_file = std::move(bytes);
    m_wave = *wave;
    const auto& f = m_wave.format;
    // Samples per frame is rate times duration, at least one; times the block size, each frame
    // holds whole sample frames. 22050 Hz at 66667 µs gives 1470 samples, or 2940 bytes for 16-bit
    // mono. nFrames rounds up, so the last frame may be short.
    const std::uint64_t samples = std::max<std::uint64_t>(1, std::uint64_t(f.nSamplesPerSec) * m_frameMicros / 1'000'000);
    m_frameBytes = static_cast<std::uint32_t>(samples * f.nBlockAlign);
    nFrames = static_cast<std::uint32_t>((m_wave.dataSize + m_frameBytes - 1) / m_frameBytes);
    nBranches = 1;
    nMicrosPerFrame = m_frameMicros;
    dwFlags = kFlagAudio;
    wfAudio = f;
    return 1;
}

int __WAVESTREAMHANDLER::seekFrame(int frame) {
    if (frame < 0 || static_cast<std::uint32_t>(frame) >= nFrames) return 0;
    nNextFrame = static_cast<std::uint32_t>(frame);
    return 1;
}

int __WAVESTREAMHANDLER::readNextAudioFrame(void** data) {
    if (!data || nNextFrame >= nFrames) return 0;
    // start stays below dataSize because nNextFrame < nFrames. The min shortens only the last
    // frame.
    const std::size_t start = std::size_t(nNextFrame) * m_frameBytes;
    const std::size_t size = std::min<std::size_t>(m_frameBytes, m_wave.dataSize - start);
    const std::uint8_t* from = m_file.data() + m_wave.dataOffset + start;
    // Readers may change frame data, so each frame is copied into m_buffer. The copy stays valid
    // until the next audio read.
    m_buffer.assign(from, from + size);
    ++nNextFrame;
    *data = m_buffer.data();
    return static_cast<int>(size);
}

// A wave stream has exactly one branch, and it starts at frame 0.
int __WAVESTREAMHANDLER::getStartFrame(int branch, std::uint32_t* frame) {
    if (!frame || branch != 0 || nFrames == 0) return 0;
    *frame = 0;
    return 1;
}

__STREAMHANDLER* CreateWaveStreamer(std::uint32_t microsPerFrame) { return new __WAVESTREAMHANDLER(microsPerFrame); }

// Uses the movie's frame duration. A movie with nMicrosPerFrame 0 gets the default through the
// constructor.
__STREAMHANDLER* CreateWaveStreamer(const __STREAMHANDLER& movie) { return CreateWaveStreamer(movie.nMicrosPerFrame); }

void DestroyWaveStreamer(__STREAMHANDLER* streamer) { delete streamer; }
