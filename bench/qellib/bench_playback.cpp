// Movie library benchmarks: the whole playback path of a 640 x 480 movie
// (read, validate, decode, draw into memory) against decode and draw of the
// same frames from memory, and the encoder's speed and PSNR at 320 x 240.
// Prints the ratios of the goals after the table, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "qellib/avi_writer.h"
#include "qellib/qel_decompressor.h"
#include "qellib/qel_stream_handler.h"
#include "tools/qelenc/movie_encoder.h"

namespace {

constexpr std::uint32_t kFrames = 30;
constexpr int kRepetitions = 7;  // the ratios use the medians of these

kelvra::tools::qelenc::RgbImage scene(std::uint32_t w, std::uint32_t h, std::uint32_t n) {
    kelvra::tools::qelenc::RgbImage image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &image.pixels[3 * (std::size_t(y) * w + x)];
            const double dx = x - (w / 2.0 + w / 5.0 * std::cos(n / 6.0)), dy = y - h / 2.0;
            const bool disc = dx * dx + dy * dy < h * h / 16.0;
            p[0] = disc ? 220 : std::uint8_t(90 + 50 * std::sin((x + 4.0 * n) / 23.0));
            p[1] = disc ? 180 : std::uint8_t(110 + 40 * std::sin((y + 2.0 * n) / 17.0));
            p[2] = disc ? 60 : std::uint8_t(120 + 35 * std::cos((x + y) / 31.0));
        }
    return image;
}

struct Clip {
    std::vector<std::uint8_t> file;
    std::vector<std::vector<std::uint8_t>> frames;
    double psnr = 0;
};

const Clip& clip640() {
    static const Clip clip = [] {
        Clip c;
        kelvra::tools::qelenc::MovieEncoder encoder(640, 480, kelvra::tools::qelenc::EncoderOptions{});
        for (std::uint32_t n = 0; n < kFrames; ++n) (void)encoder.addFrame(scene(640, 480, n));
        c.psnr = encoder.psnr();
        auto content = encoder.finish(std::nullopt, {});
        c.frames = content->frames;
        c.file = *kelvra::qellib::buildQelAvi(*content);
        return c;
    }();
    return clip;
}

struct Decoder {
    void* state = CreateQelDecompressor(640, 480, 2, nullptr, 0, 0xF800, 0x07E0, 0x1F, 255, 4);
    std::vector<std::uint16_t> pixels = std::vector<std::uint16_t>(640 * 480);
    ~Decoder() { DestroyQelDecompressor(state); }
};

// One pass of the clip through the playback path: the movie opened afresh
// (so every frame is validated again), read, decoded and drawn.
bool playbackPass(const Clip& clip, Decoder& decoder) {
    __QELSTREAMHANDLER handler;
    if (!handler.initFromBytes(clip.file)) return false;
    void* frame = nullptr;
    while (handler.readNextVideoFrame(&frame) > 0) {
        DecompressQD(decoder.state, frame, 0);
        DrawFrameQD(decoder.state, decoder.pixels.data(), 0, 0);
    }
    benchmark::DoNotOptimize(decoder.pixels.data());
    return true;
}

// One pass of the same frames decoded and drawn from memory.
void memoryPass(const Clip& clip, Decoder& decoder, std::vector<std::uint8_t>& buffer) {
    for (const auto& frame : clip.frames) {
        buffer.assign(frame.begin(), frame.end());  // version 4 converts its table in place
        DecompressQD(decoder.state, buffer.data(), 0);
        DrawFrameQD(decoder.state, decoder.pixels.data(), 0, 0);
    }
    benchmark::DoNotOptimize(decoder.pixels.data());
}

void BM_PlaybackPath(benchmark::State& state) {
    const Clip& clip = clip640();
    Decoder decoder;
    for (auto _ : state)
        if (!playbackPass(clip, decoder)) state.SkipWithError("the movie does not open");
    state.counters["frames/s"] = benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlaybackPath)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// The reading and checking share of the playback path, for the breakdown.
void BM_ReadAndValidate(benchmark::State& state) {
    const Clip& clip = clip640();
    for (auto _ : state) {
        __QELSTREAMHANDLER handler;
        if (!handler.initFromBytes(clip.file)) state.SkipWithError("the movie does not open");
        void* frame = nullptr;
        while (handler.readNextVideoFrame(&frame) > 0) benchmark::DoNotOptimize(frame);
    }
    state.counters["frames/s"] = benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadAndValidate)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

void BM_DecodeDrawFromMemory(benchmark::State& state) {
    const Clip& clip = clip640();
    Decoder decoder;
    std::vector<std::uint8_t> buffer;
    for (auto _ : state) memoryPass(clip, decoder, buffer);
    state.counters["frames/s"] = benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DecodeDrawFromMemory)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The playback ratio from passes taken in turns, one of each per pair: the
// machine's speed may drift over seconds, but hardly within one pair, so
// the median of the pairs' ratios stays steady where medians taken apart
// would not.
struct PairedRatio {
    double median = 0, low = 0, high = 0;
    int pairs = 0;
};

PairedRatio pairedPlaybackRatio(int pairs) {
    const Clip& clip = clip640();
    Decoder decoder;
    std::vector<std::uint8_t> buffer;
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
        // Which pass goes first alternates, so that neither always finds
        // the caches as the other left them.
        double playback = 0, memory = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const double t0 = threadSeconds();
            if ((turn == 0) == (i % 2 == 0)) {
                if (!playbackPass(clip, decoder)) return {};
                playback = threadSeconds() - t0;
            } else {
                memoryPass(clip, decoder, buffer);
                memory = threadSeconds() - t0;
            }
        }
        ratios.push_back(memory / playback);
    }
    std::sort(ratios.begin(), ratios.end());
    return {ratios[ratios.size() / 2], ratios.front(), ratios.back(), pairs};
}

void BM_Encode320(benchmark::State& state) {
    std::vector<kelvra::tools::qelenc::RgbImage> source;
    for (std::uint32_t n = 0; n < kFrames; ++n) source.push_back(scene(320, 240, n));
    double psnr = 0;
    for (auto _ : state) {
        kelvra::tools::qelenc::MovieEncoder encoder(320, 240, kelvra::tools::qelenc::EncoderOptions{});
        for (const auto& image : source) (void)encoder.addFrame(image);
        psnr = encoder.psnr();
    }
    state.counters["frames/s"] = benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["PSNR dB"] = psnr;
}
BENCHMARK(BM_Encode320)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// Keeps the median CPU time of each benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.aggregate_name == "median") {
                // CPU time: the machine may be shared while this runs.
                m_seconds[run.run_name.function_name] = run.GetAdjustedCPUTime();
                for (const auto& [name, counter] : run.counters) m_counters[run.run_name.function_name + " " + name] = counter.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> m_seconds;
    std::map<std::string, double> m_counters;
};

// --dump_clip=FILE writes the source frames of the 640 x 480 clip as raw
// RGB24 and exits, so that other encoders can be timed on the same clip.
void dumpClip(int argc, char** argv) {
    const std::string flag = "--dump_clip=";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(flag, 0) != 0) continue;
        std::FILE* out = std::fopen(arg.c_str() + flag.size(), "wb");
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", arg.c_str() + flag.size());
            std::exit(1);
        }
        for (std::uint32_t n = 0; n < kFrames; ++n) {
            const auto image = scene(640, 480, n);
            std::fwrite(image.pixels.data(), 1, image.pixels.size(), out);
        }
        std::exit(std::fclose(out) == 0 ? 0 : 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    dumpClip(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.m_seconds;
    if (t.count("BM_PlaybackPath") && t.count("BM_DecodeDrawFromMemory")) {
        std::printf("playback path speed / decode+draw from memory: %.3f (goal >= 0.87)\n",
                    t.at("BM_DecodeDrawFromMemory") / t.at("BM_PlaybackPath"));
        const PairedRatio r = pairedPlaybackRatio(61);
        std::printf("the same from passes in turns: median %.3f over %d pairs (%.3f to %.3f)\n", r.median, r.pairs,
                    r.low, r.high);
    }
    if (t.count("BM_ReadAndValidate") && t.count("BM_DecodeDrawFromMemory"))
        std::printf("reading and validating alone / decode+draw from memory: %.3f of the time\n",
                    t.at("BM_ReadAndValidate") / t.at("BM_DecodeDrawFromMemory"));
    const auto& c = reporter.m_counters;
    if (c.count("BM_PlaybackPath frames/s") && c.count("BM_DecodeDrawFromMemory frames/s"))
        std::printf("playback path: %.0f frames/s, decode+draw from memory: %.0f frames/s\n",
                    c.at("BM_PlaybackPath frames/s"), c.at("BM_DecodeDrawFromMemory frames/s"));
    if (c.count("BM_Encode320 frames/s"))
        std::printf("qelenc at 320 x 240: %.1f frames/s (goal >= 30), PSNR %.2f dB (goal >= 32)\n",
                    c.at("BM_Encode320 frames/s"), c.at("BM_Encode320 PSNR dB"));
    std::printf("640 x 480 clip PSNR at the default setting: %.2f dB\n", clip640().psnr);
    return 0;
}
