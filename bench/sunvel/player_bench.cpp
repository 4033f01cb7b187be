// The player's two goals, printed as ratios (no ctest entry):
//  - CPU share: the windows (offscreen) play the movie at its own rate for a
//    fixed number of frames; process CPU time / playing time.
//  - seek cost: the player's seek to the frame before the next key frame,
//    against the decoding it must do (frames decoded x one frame's quick
//    decode, timed on a separate decoder state).
// Usage: bench_sunvel_player MOVIE.avi [FRAMES]
#include <sys/resource.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "qellib/qel_decompressor.h"
#include "qellib/qel_stream_handler.h"
#include "sunvel/app/main_dialog.h"

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Plays `frames` frames in the interactive windows; CPU time / playing time.
double cpuShare(const char* movie, std::uint32_t frames) {
    kelvra::sunvel::app::MainDialog dialog(nullptr);
    kelvra::sunvel::player::Player& p = dialog.player();
    p.c.bDemo = false;
    p.silent = true;  // the dummy sound driver would only add its own thread
    dialog.applySettings(kelvra::sunvel::player::SettingsRecord{});
    dialog.show();
    p.c.szMovieFile = movie;
    double cpu0 = 0, wall0 = 0, share = -1;
    std::uint32_t start = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (wall0 == 0 && p.movieOpen() && p.c.bPaused && !p.c.bStep) {
            start = p.currentFrame();
            p.command(kelvra::sunvel::player::kIdPlay);
            cpu0 = cpuSeconds();
            wall0 = wallSeconds();
        } else if (wall0 != 0 && p.currentFrame() >= start + frames) {
            share = (cpuSeconds() - cpu0) / (wallSeconds() - wall0);
            p.c.bQuit = true;
        }
    });
    poll.start(5);
    p.mainLoop();
    return share;
}

class HeadlessUi : public kelvra::sunvel::player::PlayerUi {
public:
    std::function<void()> onFirstPump;
    kelvra::sunvel::player::Player* player = nullptr;
    bool processEvents(bool) override {
        if (onFirstPump) {
            auto run = std::move(onFirstPump);
            onFirstPump = nullptr;
            run();
        }
        player->c.bQuit = true;
        return false;
    }
};

void seekCost(const char* movie) {
    __QELSTREAMHANDLER probe;
    if (!probe.initStreamer(movie, 2)) {
        std::printf("cannot open %s\n", movie);
        return;
    }
    // The first key frame after 0 from the index; the target is the frame before it.
    const std::uint8_t* index = probe.getIndex();
    const std::uint32_t perFrame = probe.nIndexEntries > probe.nFrames ? 2 : 1;
    std::uint32_t nextKey = 0;
    for (std::uint32_t f = 1; f < probe.nFrames && !nextKey; ++f)
        if (index[16 * (f * perFrame) + 4] & 0x10) nextKey = f;
    if (nextKey < 2) {
        std::printf("seek: the movie needs key frames far apart\n");
        return;
    }
    const std::uint32_t target = nextKey - 1, decoded = target;  // frames 0 .. target - 1
    constexpr int kReps = 15;

    // One frame's quick decode on its own state.
    void* state = CreateQelDecompressor(probe.nWidth, probe.nHeight, 2, nullptr, 0, 0x7C00, 0x3E0, 0x1F, 255, probe.nVersion);
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::uint32_t f = 0; f < target; ++f) {
        void* data = nullptr;
        const int size = probe.readNextVideoFrame(&data);
        frames.emplace_back(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    }
    std::vector<double> decodeTimes;
    for (int r = 0; r < kReps; ++r) {
        auto copies = frames;
        const double t0 = wallSeconds();
        for (auto& frame : copies) DecompressQD(state, frame.data(), 1);
        decodeTimes.push_back((wallSeconds() - t0) / double(decoded));
    }
    DestroyQelDecompressor(state);

    HeadlessUi ui;
    kelvra::sunvel::player::Player player(ui);
    ui.player = &player;
    player.c.bDemo = false;
    player.silent = true;
    player.directDraw = false;
    player.applySettings(kelvra::sunvel::player::SettingsRecord{});
    player.c.szMovieFile = movie;
    std::vector<double> seekTimes;
    ui.onFirstPump = [&] {
        for (int r = 0; r < kReps; ++r) {
            const double t0 = wallSeconds();
            player.seekToFrame(target);
            seekTimes.push_back(wallSeconds() - t0);
        }
    };
    player.openAndPlay();
    std::sort(decodeTimes.begin(), decodeTimes.end());
    std::sort(seekTimes.begin(), seekTimes.end());
    const double oneFrame = decodeTimes[kReps / 2], seek = seekTimes[kReps / 2];
    std::printf("seek to frame %u (next key frame %u): %.3f ms; %u frames x %.3f ms quick decode = %.3f ms\n", target,
                nextKey, seek * 1e3, decoded, oneFrame * 1e3, decoded * oneFrame * 1e3);
    std::printf("seek cost ratio: %.3f (goal <= 1.2)\n", seek / (decoded * oneFrame));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_sunvel_player MOVIE.avi [FRAMES]\n");
        return 2;
    }
    const std::uint32_t frames = argc > 2 ? std::uint32_t(std::atoi(argv[2])) : 60;
    QApplication app(argc, argv);
    const double share = cpuShare(argv[1], frames);
    std::printf("playing %u frames: CPU time / playing time = %.1f %% of one core (goal < 25 %%)\n", frames, share * 100);
    seekCost(argv[1]);
    return 0;
}
