// The stream handlers as Sunvel drives them: opening files on disk, reading,
// seeking, branches, palettes, the index, refused frames, and WAV files.
#include <gtest/gtest.h>

#include "common/base/byte_reader.h"
#include "qellib/qel_stream_handler.h"
#include "qellib/wave_file.h"
#include "qellib/wave_stream_handler.h"
#include "tests/qellib/test_movie.h"

namespace kelvra::qellib::test {
namespace {

// Fixture that writes a built movie to a temporary file and opens it through initStreamer, keeping
// the built TestAvi so tests can compare what is read with the encoder's bytes.
class QelHandler : public ::testing::Test {
protected:
    void open(const TestMovieLayout& layout) {
        m_avi = buildTestAvi(layout);
        const auto path = m_dir.file("movie.avi");
        writeFile(path, m_avi.bytes);
        m_handler.reset(new __QELSTREAMHANDLER);
        // An ASSERT in this void helper returns only from open, and gtest records the failure with
        // the handler's own error text.
        ASSERT_NE(m_handler->initStreamer(path.c_str(), 2), 0) << m_handler->errorText();
    }
    // Copies the frame out of the handler's buffer; a size of zero or less, meaning the end or a
    // refused frame, gives an empty vector.
    std::vector<std::uint8_t> read() {
        void* data = nullptr;
        const int size = m_handler->readNextVideoFrame(&data);
        if (size <= 0) return {};
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        return {bytes, bytes + size};
    }

    TempDir m_dir;
    TestAvi m_avi;
    std::unique_ptr<__STREAMHANDLER> m_handler;
};

// The three branch starts make getStartFrame accept branches 0 to 2 and refuse 3 and -1.
TEST_F(QelHandler, ReportsItsFieldsAfterOpening) {
    TestMovieLayout layout;
    layout.frames = 8;
    layout.branchStarts = {0, 4, 6};
    layout.audio = true;
    layout.version = 2;
    open(layout);
    EXPECT_EQ(m_handler->nFrames, 8u);
    EXPECT_EQ(m_handler->nWidth, 32u);
    EXPECT_EQ(m_handler->nHeight, 16u);
    EXPECT_EQ(m_handler->nVersion, 2u);
    EXPECT_EQ(m_handler->nBranches, 3u);
    EXPECT_EQ(m_handler->dwFlags, __STREAMHANDLER::kFlagVideo | __STREAMHANDLER::kFlagAudio);
    // With sound, each frame has one video entry and one audio entry in the index, so 8 frames
    // give 16 entries.
    EXPECT_EQ(m_handler->nIndexEntries, 16u);
    EXPECT_EQ(m_handler->nNextFrame, 0u);
    EXPECT_EQ(m_handler->wfAudio.wFormatTag, 1u);
    EXPECT_EQ(m_handler->wfAudio.nSamplesPerSec, 22050u);
    std::uint32_t start = 99;
    ASSERT_TRUE(m_handler->getStartFrame(2, &start));
    EXPECT_EQ(start, 6u);
    EXPECT_FALSE(m_handler->getStartFrame(3, &start));
    EXPECT_FALSE(m_handler->getStartFrame(-1, &start));
    const std::uint8_t* index = m_handler->getIndex();
    ASSERT_NE(index, nullptr);
    // Index entries are 16 bytes long and alternate video and audio, so frame 3's video entry is
    // entry 6; the word at offset 4 is its flags, and 0x10 means the test expects frame 3 to be a
    // key frame.
    EXPECT_EQ(kelvra::loadUint32LE(index + 6 * 16 + 4), 0x10u);  // frame 3's video entry
}

TEST_F(QelHandler, ReadsFramesInOrderAndSeeks) {
    TestMovieLayout layout;
    layout.audio = true;
    open(layout);
    // makeAudio starts each frame's samples at the frame number, so the first sound byte shows
    // which frame's sound was read.
    for (std::uint32_t f = 0; f < layout.frames; ++f) {
        EXPECT_EQ(read(), m_avi.frames[f]) << "frame " << f;
        void* sound = nullptr;
        ASSERT_EQ(m_handler->readNextAudioFrame(&sound), int(layout.audioBytesPerFrame));
        EXPECT_EQ(*static_cast<std::uint8_t*>(sound), std::uint8_t(f));
    }
    // Reading past the last frame gives nothing; seeking to frame number layout.frames or to -1 is
    // out of range and refused.
    EXPECT_TRUE(read().empty());
    ASSERT_TRUE(m_handler->seekFrame(3));
    EXPECT_EQ(m_handler->nNextFrame, 3u);
    EXPECT_EQ(read(), m_avi.frames[3]);
    EXPECT_FALSE(m_handler->seekFrame(int(layout.frames)));
    EXPECT_FALSE(m_handler->seekFrame(-1));
}

// The buffer handed out is scribbled over with 0xEE; after seeking back, a fresh read must still
// match the file's frame.
TEST_F(QelHandler, HandsOutACopyTheDecoderMayChange) {
    open(TestMovieLayout{});
    void* data = nullptr;
    const int size = m_handler->readNextVideoFrame(&data);
    ASSERT_GT(size, 0);
    std::fill_n(static_cast<std::uint8_t*>(data), size, 0xEE);
    m_handler->seekFrame(0);
    EXPECT_EQ(read(), m_avi.frames[0]);
}

// getPalette must return 1024 bytes equal to makePalette, and getLookup must return the lookup
// table still packed, byte for byte as it was stored.
TEST_F(QelHandler, PalettesAndTablesByNumber) {
    TestMovieLayout layout;
    layout.palettes = 3;
    open(layout);
    for (int p = 0; p < 3; ++p) {
        const std::uint8_t* palette = m_handler->getPalette(p);
        ASSERT_NE(palette, nullptr);
        EXPECT_TRUE(std::equal(palette, palette + 1024, makePalette(p).begin()));
        const auto packed = makePackedLookup(p);
        const std::uint8_t* lookup = m_handler->getLookup(p);
        ASSERT_NE(lookup, nullptr);
        EXPECT_TRUE(std::equal(packed.begin(), packed.end(), lookup));
    }
    EXPECT_EQ(m_handler->getPalette(3), nullptr);
    EXPECT_EQ(m_handler->getLookup(-1), nullptr);
    read();
    read();
    // buildTestAvi gives frame f palette f % palettes, so after frames 0 and 1 are read the
    // current frame palette is 1.
    EXPECT_EQ(m_handler->nFramePalette, 1u);
}

TEST_F(QelHandler, AFrameTheValidatorRefusesEndsReading) {
    TestMovieLayout layout;
    auto avi = buildTestAvi(layout);
    // Frame 1 is a delta frame; point its first refinement offset far outside it.
    const std::size_t frame1 = avi.firstVideoChunk + 8 + avi.frames[0].size() + (avi.frames[0].size() & 1) + 8;
    kelvra::storeUint32LE(avi.bytes.data() + frame1 + 8, 0x00FFFFFF);
    const auto path = m_dir.file("bad.avi");
    writeFile(path, avi.bytes);
    __QELSTREAMHANDLER handler;
    ASSERT_TRUE(handler.initStreamer(path.c_str(), 2)) << handler.errorText();
    void* data = nullptr;
    // Frame 0 still reads; frame 1 returns 0, and errorText names the frame.
    EXPECT_GT(handler.readNextVideoFrame(&data), 0);
    EXPECT_EQ(handler.readNextVideoFrame(&data), 0);
    EXPECT_NE(handler.errorText().find("frame 1 is malformed"), std::string::npos) << handler.errorText();
}

// A WAV file and a missing path both make initStreamer return 0, set an error text and leave
// nFrames at 0.
TEST_F(QelHandler, RefusesWhatIsNotAQelMovie) {
    const auto wav = buildWave(pcmFormat(8000, 1, 8), std::vector<std::uint8_t>(100, 128));
    writeFile(m_dir.file("sound.wav"), wav);
    __QELSTREAMHANDLER handler;
    EXPECT_EQ(handler.initStreamer(m_dir.file("sound.wav").c_str(), 2), 0);
    EXPECT_EQ(handler.initStreamer(m_dir.file("missing.avi").c_str(), 2), 0);
    EXPECT_FALSE(handler.errorText().empty());
    EXPECT_EQ(handler.nFrames, 0u);
}

TEST(WaveHandler, SplitsTheFileIntoFramesOfTheGivenDuration) {
    TempDir dir;
    std::vector<std::uint8_t> samples(22050 * 2 + 100);  // one second and 50 samples, mono 16-bit
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::uint8_t(i / 2);
    writeFile(dir.file("a.wav"), buildWave(pcmFormat(22050, 1, 16), samples));
    // Frames last 100 000 µs, which is 2205 samples or 4410 bytes in mono 16-bit, so frame 10
    // holds the 100 bytes left over.
    std::unique_ptr<__STREAMHANDLER> handler(CreateWaveStreamer(100'000));
    ASSERT_TRUE(handler->initStreamer(dir.file("a.wav").c_str(), 2)) << handler->errorText();
    EXPECT_EQ(handler->nFrames, 11u);  // ten full frames of 2205 samples and a short one
    EXPECT_EQ(handler->dwFlags, __STREAMHANDLER::kFlagAudio);
    EXPECT_EQ(handler->wfAudio.nSamplesPerSec, 22050u);
    void* data = nullptr;
    // A sound-only handler has no video, so readNextVideoFrame gives 0; its single branch starts
    // at frame 0, and branch 1 is refused.
    EXPECT_EQ(handler->readNextVideoFrame(&data), 0);
    EXPECT_EQ(handler->readNextAudioFrame(&data), 4410);
    ASSERT_TRUE(handler->seekFrame(10));
    EXPECT_EQ(handler->readNextAudioFrame(&data), 100);
    EXPECT_EQ(handler->readNextAudioFrame(&data), 0);
    std::uint32_t start = 7;
    EXPECT_TRUE(handler->getStartFrame(0, &start));
    EXPECT_EQ(start, 0u);
    EXPECT_FALSE(handler->getStartFrame(1, &start));
    // reset empties the handler's fields, so nFrames reads 0 until the file is opened again.
    handler->reset();
    EXPECT_EQ(handler->nFrames, 0u);
    ASSERT_TRUE(handler->initStreamer(dir.file("a.wav").c_str(), 2));
    EXPECT_EQ(handler->nFrames, 11u);  // the duration survives a reset
    // The handler came from CreateWaveStreamer, so it is released from the unique_ptr and handed
    // back to DestroyWaveStreamer instead of being deleted.
    DestroyWaveStreamer(handler.release());
}

TEST(WaveHandler, RefusesFilesThatAreNotPcmWav) {
    TempDir dir;
    auto wav = buildWave(pcmFormat(8000, 1, 8), std::vector<std::uint8_t>(10, 1));
    wav[20] = 3;  // format tag: not PCM
    writeFile(dir.file("float.wav"), wav);
    __WAVESTREAMHANDLER handler;
    EXPECT_EQ(handler.initStreamer(dir.file("float.wav").c_str(), 2), 0);
    EXPECT_NE(handler.errorText().find("not PCM"), std::string::npos);
    // Keeping only the first 30 bytes cuts the file inside its fmt chunk, and initStreamer must
    // refuse that too.
    writeFile(dir.file("short.wav"), std::vector<std::uint8_t>(wav.begin(), wav.begin() + 30));
    EXPECT_EQ(handler.initStreamer(dir.file("short.wav").c_str(), 2), 0);
}

}  // namespace
}  // namespace kelvra::qellib::test
