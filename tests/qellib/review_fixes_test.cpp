// Movie library behaviour the player relies on: the sound follows the
// picture through a seek, a frame the validator refuses ends a run with its
// own end word (not the movie's end), the decoder-valid word after a run the
// hook ended, and a track's frame length taken from its movie.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "qellib/qd_movie.h"
#include "qellib/qel_stream_handler.h"
#include "qellib/wave_stream_handler.h"
#include "tests/qellib/test_movie.h"

namespace kelvra::qellib::test {
namespace {

TEST(SeekSound, ReadingVideoForwardMovesTheSoundWithIt) {
    TestMovieLayout layout;
    layout.frames = 9;
    layout.audio = true;
    __QELSTREAMHANDLER handler;
    ASSERT_TRUE(handler.initFromBytes(buildTestAvi(layout).bytes));
    ASSERT_TRUE(handler.seekFrame(3));  // the key frame before 5
    void* data = nullptr;
    for (int f = 3; f < 5; ++f) ASSERT_GT(handler.readNextVideoFrame(&data), 0);
    ASSERT_GT(handler.readNextVideoFrame(&data), 0);  // frame 5, as play reads it
    ASSERT_GT(handler.readNextAudioFrame(&data), 0);
    EXPECT_EQ(static_cast<std::uint8_t*>(data)[0], 5) << "sound of frame 5 follows the picture of frame 5";
}

class CountingMovie : public QDMOVIE {
public:
    std::function<int(QDMOVIE&)> onShow;
    std::vector<std::uint32_t> shown;
    int showFrame(int) override {
        shown.push_back(nFrame);
        return onShow ? onShow(*this) : 1;
    }
};

TEST(EndWord, ARefusedFrameIsNotTheEndOfTheMovie) {
    TestMovieLayout layout;
    layout.frames = 6;
    TestAvi avi = buildTestAvi(layout);
    // Frame 2's kind word becomes one the validator refuses.
    std::size_t at = avi.firstVideoChunk;
    for (int f = 0; f < 2; ++f) at += 8 + avi.frames[std::size_t(f)].size() + (avi.frames[std::size_t(f)].size() & 1);
    ASSERT_EQ(std::string(avi.bytes.begin() + std::ptrdiff_t(at), avi.bytes.begin() + std::ptrdiff_t(at) + 4), "00dc");
    std::fill_n(avi.bytes.begin() + std::ptrdiff_t(at) + 8, avi.frames[2].size(), std::uint8_t(0xFF));
    __QELSTREAMHANDLER handler;
    ASSERT_TRUE(handler.initFromBytes(avi.bytes));
    CountingMovie* movie = new CountingMovie;
    ASSERT_TRUE(movie->init(nullptr, nullptr, &handler, 0));
    EXPECT_EQ(movie->play(0x7FFFFFFF), 0);
    EXPECT_EQ(movie->nEndState, QDMOVIE::kEndBadFrame);
    EXPECT_GT(movie->nEndState, 1);
    EXPECT_EQ(handler.nNextFrame, 2u);
    EXPECT_EQ(movie->shown, (std::vector<std::uint32_t>{0, 1}));
    delete movie;
}

TEST(DecoderValidWord, SetOnlyWhenTheHookTookTheFrameBefore) {
    TestMovieLayout layout;
    layout.frames = 6;
    __QELSTREAMHANDLER handler;
    ASSERT_TRUE(handler.initFromBytes(buildTestAvi(layout).bytes));
    CountingMovie* movie = new CountingMovie;
    ASSERT_TRUE(movie->init(nullptr, nullptr, &handler, 0));
    movie->onShow = [](QDMOVIE& m) { return m.nFrame == 3 ? 0 : 1; };
    movie->play(0x7FFFFFFF);
    EXPECT_EQ(movie->nFrame, 3u);
    EXPECT_EQ(movie->bDecoderValid, 1);
    // Refused at once in the next run: the hook took nothing in it.
    movie->onShow = [](QDMOVIE&) { return 0; };
    movie->play(0x7FFFFFFF);
    EXPECT_EQ(movie->bDecoderValid, 0);
    delete movie;
}

TEST(WaveStreamer, TakesItsFrameLengthFromTheMovie) {
    TestMovieLayout layout;
    layout.rate = 25;
    __QELSTREAMHANDLER movie;
    ASSERT_TRUE(movie.initFromBytes(buildTestAvi(layout).bytes));
    __STREAMHANDLER* track = CreateWaveStreamer(movie);
    EXPECT_EQ(track->nMicrosPerFrame, 0u);  // set at open
    std::vector<std::uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                     1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0,
                                     'd', 'a', 't', 'a', 0x40, 0x1F, 0, 0};
    wav.resize(wav.size() + 8000, 0);
    const std::uint32_t riff = std::uint32_t(wav.size() - 8);
    for (int i = 0; i < 4; ++i) wav[4 + std::size_t(i)] = std::uint8_t(riff >> (8 * i));
    ASSERT_TRUE(static_cast<__WAVESTREAMHANDLER*>(track)->initFromBytes(wav));
    EXPECT_EQ(track->nMicrosPerFrame, movie.nMicrosPerFrame);
    EXPECT_EQ(static_cast<__WAVESTREAMHANDLER*>(track)->frameBytes(), 44100u / 25 * 2);
    DestroyWaveStreamer(track);
}

}  // namespace
}  // namespace kelvra::qellib::test
