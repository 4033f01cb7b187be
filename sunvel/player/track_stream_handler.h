// The movie handler the player reads every AVI through: the Qel handler plus
// one WAV track per branch, which supplies the sound while the movie plays
// inside that branch (File > Attach Wave).
#pragma once

#include <array>
#include <cstdint>

#include "qellib/qel_stream_handler.h"

namespace kelvra::sunvel::player {

inline constexpr int kTrackBranches = 64;

class TRACKSTREAMHANDLER : public __QELSTREAMHANDLER {
public:
    TRACKSTREAMHANDLER() = default;
    ~TRACKSTREAMHANDLER() override;
    void reset() override;
    int seekFrame(int frame) override;
    int readNextVideoFrame(void** data) override;
    int readNextAudioFrame(void** data) override;

    // 0 on failure, else the opening result, plus 2 when the movie gained audio.
    int AttachTrack(const char* path, int branch);
    // 0: nothing to detach; 3: the last track went; else 1.
    int DetachTrack(int branch);
    int CurrentTrackBranch();
    void FlushAllTracks();
    std::uint16_t TrackFormatTag() const;

    __STREAMHANDLER* track(int branch) const { return branch >= 0 && branch < kTrackBranches ? apTracks[branch] : nullptr; }

private:
    std::array<__STREAMHANDLER*, kTrackBranches + 1> apTracks{};
    std::uint32_t dwSavedFlags = 0;
    std::uint32_t nTrackBranch = 0;
    std::int32_t nSavedFormatTag = 0;
};

}  // namespace kelvra::sunvel::player
