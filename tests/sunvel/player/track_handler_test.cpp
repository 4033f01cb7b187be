// Audio tracks per branch: a movie without sound gains it and loses it
// again, entering a branch starts its track from the beginning, a seek
// places the track at the same distance from the branch start (or its last
// frame), and the movie's own sound goes on when a track ends first.
#include <gtest/gtest.h>


#include "sunvel/player/track_stream_handler.h"
#include "tests/qellib/test_movie.h"
#include "tests/sunvel/player/test_wave.h"

namespace kelvra::sunvel::player {
namespace {

using qellib::test::TestMovieLayout;

class Tracks : public ::testing::Test {
protected:
    void open(bool audio) {
        TestMovieLayout l;
        l.frames = 24;
        l.branchStarts = {0, 8, 16};
        l.audio = audio;
        ASSERT_TRUE(m_handler.initFromBytes(qellib::test::buildTestAvi(l).bytes));
        qellib::test::writeFile(m_dir.file("short.wav"), test::makeWave(5));
    }
    // Reads frame `frame` as play does and gives the first byte of its sound.
    int soundOf(std::uint32_t frame) {
        EXPECT_EQ(m_handler.nNextFrame, frame);
        void* data = nullptr;
        EXPECT_GT(m_handler.readNextVideoFrame(&data), 0);
        if (m_handler.readNextAudioFrame(&data) <= 0) return -1;
        return static_cast<std::uint8_t*>(data)[0];
    }
    qellib::test::TempDir m_dir;
    TRACKSTREAMHANDLER m_handler;
};

TEST_F(Tracks, AMovieWithoutSoundGainsItAndLosesItAgain) {
    open(false);
    EXPECT_FALSE(m_handler.dwFlags & __STREAMHANDLER::kFlagAudio);
    EXPECT_EQ(m_handler.AttachTrack(m_dir.file("missing.wav").c_str(), 0), 0);
    EXPECT_EQ(m_handler.track(0), nullptr);
    EXPECT_EQ(m_handler.AttachTrack(m_dir.file("short.wav").c_str(), 0), 3);
    EXPECT_TRUE(m_handler.dwFlags & __STREAMHANDLER::kFlagAudio);
    EXPECT_EQ(m_handler.wfAudio.nSamplesPerSec, 22050u);
    EXPECT_EQ(soundOf(0), 200);
    EXPECT_EQ(soundOf(1), 201);
    EXPECT_EQ(m_handler.AttachTrack(m_dir.file("short.wav").c_str(), 64), 0);
    EXPECT_EQ(m_handler.DetachTrack(1), 0);
    EXPECT_EQ(m_handler.DetachTrack(0), 3);
    EXPECT_FALSE(m_handler.dwFlags & __STREAMHANDLER::kFlagAudio);
}

TEST_F(Tracks, BranchesStartTheirTracksAndSeeksPlaceThem) {
    open(true);
    EXPECT_EQ(m_handler.AttachTrack(m_dir.file("short.wav").c_str(), 1), 1);  // the movie had sound
    ASSERT_TRUE(m_handler.seekFrame(6));
    EXPECT_EQ(soundOf(6), 6);  // the movie's own sound: makeAudio's bytes start at the frame number
    EXPECT_EQ(soundOf(7), 7);
    EXPECT_EQ(soundOf(8), 200);  // branch 1 entered: its track from the beginning
    EXPECT_EQ(soundOf(9), 201);
    ASSERT_TRUE(m_handler.seekFrame(10));
    EXPECT_EQ(soundOf(10), 202);  // two frames into the branch
    ASSERT_TRUE(m_handler.seekFrame(14));
    EXPECT_EQ(soundOf(14), 204);  // beyond the track's end: its last frame
    EXPECT_EQ(soundOf(15), 15);   // the track has ended: the movie's own sound goes on
    EXPECT_EQ(m_handler.TrackFormatTag(), 1);
    m_handler.reset();
    EXPECT_EQ(m_handler.track(1), nullptr);
}

}  // namespace
}  // namespace kelvra::sunvel::player
