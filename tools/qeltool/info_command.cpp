// qeltool info: what a Qel movie holds: its streams, frame rate, frame
// count, branches, palettes (with the frames that use each) and key frames.
#include <cstdio>
#include <string>
#include <vector>

#include "common/cli/arguments.h"
#include "tools/qeltool/commands.h"
#include "tools/qeltool/movie_file.h"

namespace kelvra::tools::qeltool {

namespace {

constexpr const char* kName = "info";

// Gives "1, 5, 9" for {1, 5, 9}, and an empty string for no numbers.
std::string joinNumbers(const std::vector<std::uint32_t>& numbers) {
    std::string out;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(numbers[i]);
    }
    return out;
}

// Runs of consecutive frames as "a-b" or "a", comma separated.
std::string frameRuns(const std::vector<std::uint32_t>& frames) {
    std::string out;
    for (std::size_t i = 0; i < frames.size();) {
        std::size_t j = i;
        while (j + 1 < frames.size() && frames[j + 1] == frames[j] + 1) ++j;
        if (!out.empty()) out += ", ";
        out += std::to_string(frames[i]);
        if (j > i) {
            out += '-';
            out += std::to_string(frames[j]);
        }
        i = j + 1;
    }
    return out.empty() ? "none" : out;
}

void printVideo(const qellib::QelAviInfo& info) {
    // fps is 0 when scale is 0, which also makes the printed duration 0. Rate 30000 with scale
    // 1001 gives 29.970, and 300 frames then last 10.010 s.
    const double fps = info.scale ? double(info.rate) / info.scale : 0.0;
    std::printf("video: Qel version %u, %u x %u, %u frames\n", info.version, info.width, info.height,
                info.frameCount());
    std::printf("rate: %u/%u frames/s (%.3f), %u microseconds a frame, %.3f s\n", info.rate, info.scale, fps,
                info.microsPerFrame, fps > 0 ? info.frameCount() / fps : 0.0);
}

void printSound(const qellib::QelAviInfo& info) {
    if (!info.wave) {
        std::printf("sound: none\n");
        return;
    }
    const auto& w = *info.wave;
    std::size_t bytes = 0;
    // Sound bytes are the sum of all chunk sizes.
    for (const auto& chunk : info.audio) bytes += chunk.size;
    std::printf("sound: PCM, %u Hz, %u channel%s, %u bits, %zu bytes in %zu chunks\n", w.nSamplesPerSec,
                w.nChannels, w.nChannels == 1 ? "" : "s", w.wBitsPerSample, bytes, info.audio.size());
}

void printPalettes(const qellib::QelAviInfo& info) {
    std::printf("palettes: %zu\n", info.palettes.size());
    for (std::size_t p = 0; p < info.palettes.size(); ++p) {
        std::vector<std::uint32_t> users;
        // Scans every frame for each palette and lists the frames whose palette number equals p.
        for (std::uint32_t f = 0; f < info.frameCount(); ++f)
            if (info.framePalettes[f] == p) users.push_back(f);
        std::printf("  palette %zu: flag %u, packed table %zu bytes, frames %s\n", p,
                    info.palettes[p][qellib::kPaletteFlagByte] & 1u, info.lookups[p].size(),
                    frameRuns(users).c_str());
    }
}

void printKeyFrames(const MovieFile& movie) {
    std::vector<std::uint32_t> keys;
    for (std::uint32_t f = 0; f < movie.info.frameCount(); ++f)
        if (movie.isKeyFrame(f)) keys.push_back(f);
    // Key frames are listed one by one, without joining runs.
    std::printf("key frames: %zu: %s\n", keys.size(), keys.empty() ? "none" : joinNumbers(keys).c_str());
}

}  // namespace

// Exit statuses are 2 for bad usage and 1 when the movie cannot be loaded.
int runInfo(const std::vector<std::string>& args) {
    auto parsed = kelvra::cli::Arguments::parse(args, {}, {});
    if (!parsed) return fail(kName, parsed.error().message, 2);
    if (parsed->positional().size() != 1) return fail(kName, "give exactly one movie file", 2);
    auto movie = loadMovie(parsed->positional()[0]);
    if (!movie) return fail(kName, movie.error().message);
    const auto& info = movie->info;
    std::printf("file: %s, %zu bytes\n", parsed->positional()[0].c_str(), movie->bytes.size());
    std::printf("streams: video%s\n", info.wave ? ", sound" : "");
    printVideo(info);
    printSound(info);
    std::printf("branches: %zu: starting at frames %s\n", info.branchStarts.size(),
                joinNumbers(info.branchStarts).c_str());
    printPalettes(info);
    printKeyFrames(*movie);
    // The entry count is the index's byte size divided by the entry size; leftover bytes are not
    // counted.
    std::printf("index: %zu entries\n", info.index.size() / qellib::kIndexEntrySize);
    return 0;
}

}  // namespace kelvra::tools::qeltool
