// Switching between a movie's own sound and the attached tracks (see
// track_stream_handler.h).
#include "sunvel/player/track_stream_handler.h"

#include <algorithm>

#include "qellib/wave_stream_handler.h"

namespace kelvra::sunvel::player {

// Calls this class's reset by name, which deletes every attached track before the base handler
// resets.
TRACKSTREAMHANDLER::~TRACKSTREAMHANDLER() { TRACKSTREAMHANDLER::reset(); }

void TRACKSTREAMHANDLER::reset() {
    for (int b = 0; b < kTrackBranches; ++b) {
        delete apTracks[b];
        apTracks[b] = nullptr;
    }
    dwSavedFlags = 0;
    nTrackBranch = 0;
    nSavedFormatTag = 0;
    __QELSTREAMHANDLER::reset();
}

// Counts the branches whose start frame is at or before nNextFrame. With branches starting at 0,
// 100 and 250 and nNextFrame at 120, branch 2 starts too late, so the result is 1. The clamp to
// kTrackBranches stays inside apTracks, whose last slot AttachTrack never fills, so that branch
// reads the movie's own sound.
int TRACKSTREAMHANDLER::CurrentTrackBranch() {
    std::uint32_t b = 0, start = 0;
    while (getStartFrame(int(b + 1), &start) && start <= nNextFrame) ++b;
    nTrackBranch = std::min<std::uint32_t>(b, kTrackBranches);
    return int(nTrackBranch);
}

int TRACKSTREAMHANDLER::readNextVideoFrame(void** data) {
    if (nBranches > 1) {
        const std::uint32_t before = nTrackBranch;
        const int now = CurrentTrackBranch();
        // A track restarts from its first frame only when the picture moves into its branch, not
        // on every frame.
        if (std::uint32_t(now) != before && apTracks[now]) apTracks[now]->seekFrame(0);
    }
    return __QELSTREAMHANDLER::readNextVideoFrame(data);
}

int TRACKSTREAMHANDLER::readNextAudioFrame(void** data) {
    // The current branch's track supplies the sound when it has any; otherwise the movie's own
    // audio is read.
    if (__STREAMHANDLER* t = apTracks[nTrackBranch]) {
        void* trackData = nullptr;
        if (const int got = t->readNextAudioFrame(&trackData)) {
            t->pCurrentBuffer = trackData;
            wfAudio.wFormatTag = t->wfAudio.wFormatTag;
            if (data) *data = trackData;
            return got;
        }
    }
    const int got = __QELSTREAMHANDLER::readNextAudioFrame(data);
    // After a track has been attached, an earlier track read may have left that track's tag in
    // wfAudio. The movie's saved tag is put back while the movie's own sound plays.
    if (dwSavedFlags) wfAudio.wFormatTag = std::uint16_t(nSavedFormatTag);
    return got;
}

int TRACKSTREAMHANDLER::seekFrame(int frame) {
    const int result = __QELSTREAMHANDLER::seekFrame(frame);
    if (!result) return result;
    std::uint32_t start = 0;
    // With a single branch, start stays 0 and nTrackBranch is not recomputed.
    if (nBranches > 1) getStartFrame(CurrentTrackBranch(), &start);
    if (__STREAMHANDLER* t = apTracks[nTrackBranch]) {
        // The track is placed relative to its branch and clamped to its last frame. For a branch
        // starting at 100, a seek to 130 puts the track at frame 30, or at 19 if the track has 20
        // frames.
        std::int32_t p = frame - std::int32_t(start);
        if (p > std::int32_t(t->nFrames) - 1) p = std::int32_t(t->nFrames) - 1;
        t->seekFrame(p);
    }
    return result;
}

int TRACKSTREAMHANDLER::AttachTrack(const char* path, int branch) {
    if (branch < 0 || branch >= kTrackBranches) return 0;
    // A track's frames last as long as the movie's, so it keeps pace with the picture.
    if (!apTracks[branch])
        apTracks[branch] = CreateWaveStreamer(*this);
    else
        apTracks[branch]->reset();
    int result = apTracks[branch]->initStreamer(path, 2);
    // A track that fails to open is destroyed and its slot cleared, so the branch falls back to
    // the movie's sound.
    if (!result) {
        DestroyWaveStreamer(apTracks[branch]);
        apTracks[branch] = nullptr;
        return 0;
    }
    // Only the first attach saves the movie's flags and tag, so later attaches keep the originals
    // for DetachTrack to restore.
    if (dwSavedFlags == 0) {
        dwSavedFlags = dwFlags;
        nSavedFormatTag = std::int16_t(wfAudio.wFormatTag);
        if (!(dwFlags & kFlagAudio)) {
            wfAudio = apTracks[branch]->wfAudio;
            dwFlags |= kFlagAudio;
            result += 2;
        }
    }
    // Re-seeks to the current frame so the new track lines up with the picture at once.
    seekFrame(int(nNextFrame));
    return result;
}

int TRACKSTREAMHANDLER::DetachTrack(int branch) {
    if (branch < 0 || branch >= kTrackBranches || !apTracks[branch]) return 0;
    delete apTracks[branch];
    apTracks[branch] = nullptr;
    for (int b = 0; b < kTrackBranches; ++b)
        if (apTracks[b]) return 1;
    // With the last track gone, the flags go back to those saved at the first attach.
    dwFlags = dwSavedFlags;
    dwSavedFlags = 0;
    return 3;
}

void TRACKSTREAMHANDLER::FlushAllTracks() {
    for (int b = 0; b < kTrackBranches; ++b)
        if (apTracks[b]) apTracks[b]->flush_buffer();
    flush_buffer();
}

std::uint16_t TRACKSTREAMHANDLER::TrackFormatTag() const {
    // No tracks were attached, so the movie's current tag is reported. Otherwise the saved movie
    // tag is used, then the first attached track's tag, and 0 when neither exists.
    if (dwSavedFlags == 0) return wfAudio.wFormatTag;
    if (nSavedFormatTag != 0) return std::uint16_t(nSavedFormatTag);
    for (int b = 0; b < kTrackBranches; ++b)
        if (apTracks[b]) return apTracks[b]->wfAudio.wFormatTag;
    return 0;
}

}  // namespace kelvra::sunvel::player
