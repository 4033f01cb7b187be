// Speed of the loaded decompressor module at 640 x 480: every writer against
// a plain per-pixel table loop over the same planes, the prefix-code decoder
// against a plain bit-at-a-time tree walk of the same streams, and whole
// intra and delta frames decoded and drawn. Pairs are named ".../module" and
// ".../plain" so run_codec_bench.sh can print their ratios.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/cli/tool_messages.h"
#include "common/lz/lz.h"
#include "qeldrv32/core/tree_decoder.h"
#include "qeldrv32/encode/demo_pattern.h"
#include "qeldrv32/encode/luma_coder.h"
#include "qeldrv32/encode/prefix_code.h"
#include "qeldrv32/host/driver_module.h"
#include "qeldrv32/validate/frame_validator.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Tool name passed to kelvra::cli::fail and usageError in main.
constexpr const char* kTool = "qel_codec_bench";
constexpr const char* kUsage = "usage: qel_codec_bench [--benchmark_... options, see --help]\n";

// One frame size is shared by the state, the encoder, the plain loops and the output buffers.
constexpr std::uint32_t kW = 640, kH = 480;

// Set in main before any benchmark runs and reset after Shutdown; every benchmark reads the
// module's entry points through it.
std::shared_ptr<kelvra::qeldrv32::host::DriverModule> g_module;

// Output bytes per pixel: mode 2 gives 2, 3 gives 1, 4 gives 3, and any other mode gives 4. These
// match the Size that drawPlain picks for each mode.
unsigned pixelBytes(std::uint32_t mode) { return mode == 2 ? 2 : mode == 3 ? 1 : mode == 4 ? 3 : 4; }

// A state holding the decoded demo picture in one mode.
struct DecodedState {
    Bytes block;
    // Filled only for mode 3, with the lz-packed 65536-byte table; when it is empty, DrvCreate
    // receives a null pointer instead.
    Bytes packedTable;
    std::uint32_t mode;

    // Creates a decoder state in block, then encodes demo picture 3 and decodes it once, so the
    // planes and the table read by the writer benchmarks hold a real decoded picture.
    explicit DecodedState(std::uint32_t m) : mode(m) {
        const auto& drv = g_module->header();
        block.resize(kelvra::qeldrv32::stateRegionSizes(kW, kH, mode, 0).total);
        Bytes cube(65536);
        // Each entry keeps the low 8 bits of (i >> 6) ^ i; i = 100 gives 1 ^ 100 = 101.
        for (std::size_t i = 0; i < cube.size(); ++i) cube[i] = static_cast<std::uint8_t>((i >> 6) ^ i);
        if (mode == 3) packedTable = kelvra::lz::pack(cube);
        // Mode 2 gets 5-6-5 channel masks; all other modes get 8 bits per channel.
        const std::uint32_t r = mode == 2 ? 0xF800 : 0xFF0000, g = mode == 2 ? 0x07E0 : 0xFF00,
                            b = mode == 2 ? 0x1F : 0xFF;
        drv.DrvCreate(kW, kH, mode, packedTable.empty() ? nullptr : packedTable.data(), 0, r, g, b, 255, 0,
                      block.data());
        kelvra::qeldrv32::encode::FrameEncoder encoder(kW, kH, 0);
        auto frame = encoder.encode(kelvra::qeldrv32::encode::demoPicture(kW, kH, 3), {true, kelvra::qeldrv32::encode::ChromaMode::Full, 1});
        drv.DrvDecompress(block.data(), frame->data(), 0);
    }
    const std::uint8_t* luma() const { return block.data() + 60; }
    const std::uint16_t* chroma() const {
        std::uint32_t off;
        // The chroma plane's offset is stored inside the block; memcpy reads it without an aligned
        // 32-bit load.
        std::memcpy(&off, block.data() + kelvra::qeldrv32::kOffChromaPlane, 4);
        return reinterpret_cast<const std::uint16_t*>(block.data() + off);
    }
    const void* table() { return g_module->header().DrvGetCTTable(block.data()); }
};

// Output is width x height x pixel bytes, times 4 when doubled (twice the width and twice the
// rows). Items are source pixels, 307200 per frame in both cases.
void writerModule(benchmark::State& st, std::uint32_t mode, bool doubled) {
    DecodedState s(mode);
    Bytes out(std::size_t(kW) * kH * pixelBytes(mode) * (doubled ? 4 : 1));
    const auto& drv = g_module->header();
    for (auto _ : st) {
        drv.DrvDrawFrame(s.block.data(), out.data(), 0, doubled ? kelvra::qeldrv32::kDrawDouble : 0);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * kW * kH);
}

// out[i] = table[luma[i] | chroma] with the pixel size of the mode; at double
// width each value is stored twice and rows go to every second output row.
template <typename Entry, unsigned Size, bool Doubled>
void plainLoop(const std::uint8_t* luma, const std::uint16_t* chroma, const Entry* table, std::uint8_t* out) {
    // Doubled rows step by four times the row width: twice as wide, and every second output row is
    // skipped. Mode 2 doubled gives 640*2*4 = 5120 bytes per source row.
    const std::size_t rowOut = std::size_t(kW) * Size * (Doubled ? 4 : 1);
    for (std::uint32_t y = 0; y < kH; ++y) {
        const std::uint8_t* l = luma + std::size_t(y) * kW;
        // Chroma is half resolution both ways: row y reads chroma row y/2 and column x/2, from 320
        // entries per row.
        const std::uint16_t* c = chroma + std::size_t(y / 2) * (kW / 2);
        std::uint8_t* o = out + y * rowOut;
        for (std::uint32_t x = 0; x < kW; ++x) {
            // The table index is the luma byte ORed with the 16-bit chroma value, so it can reach
            // 65535.
            const Entry v = table[l[x] | c[x / 2]];
            if constexpr (Doubled) {
                // Copying only Size bytes of an Entry keeps its first bytes in memory; mode 4
                // stores 3 of the 4 bytes of each uint32_t.
                std::memcpy(o + 2 * x * Size, &v, Size);
                std::memcpy(o + (2 * x + 1) * Size, &v, Size);
            } else {
                std::memcpy(o + x * Size, &v, Size);
            }
        }
    }
}

// Doubled is a template parameter, so the doubling branch in plainLoop is settled at compile time
// rather than per pixel.
template <bool Doubled>
void drawPlain(std::uint32_t mode, const DecodedState& s, const void* table, std::uint8_t* out) {
    switch (mode) {
    case 2: plainLoop<std::uint16_t, 2, Doubled>(s.luma(), s.chroma(), static_cast<const std::uint16_t*>(table), out); break;
    case 3: plainLoop<std::uint8_t, 1, Doubled>(s.luma(), s.chroma(), static_cast<const std::uint8_t*>(table), out); break;
    case 4: plainLoop<std::uint32_t, 3, Doubled>(s.luma(), s.chroma(), static_cast<const std::uint32_t*>(table), out); break;
    // Mode 5 and any other value take the 4-byte path, as in pixelBytes.
    default: plainLoop<std::uint32_t, 4, Doubled>(s.luma(), s.chroma(), static_cast<const std::uint32_t*>(table), out); break;
    }
}

void writerPlain(benchmark::State& st, std::uint32_t mode, bool doubled) {
    DecodedState s(mode);
    Bytes out(std::size_t(kW) * kH * pixelBytes(mode) * (doubled ? 4 : 1) + 4);
    // The table pointer is fetched once, before timing, so the plain loop times only the per-pixel
    // work.
    const void* table = s.table();
    for (auto _ : st) {
        if (doubled) drawPlain<true>(mode, s, table, out.data());
        else drawPlain<false>(mode, s, table, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * kW * kH);
}

// Coded luma streams of the demo sequence: one intra, one delta.
struct Streams {
    Bytes intra, delta;
    // The intra call fills plane, and the delta coder then reads it; swapping the two calls would
    // code the delta against an empty plane.
    Streams() {
        std::vector<std::uint8_t> plane;
        auto a = kelvra::qeldrv32::encode::codeIntraLuma(kelvra::qeldrv32::encode::demoPicture(kW, kH, 0).luma, kW, kH, plane);
        auto b = kelvra::qeldrv32::encode::codeDeltaLuma(kelvra::qeldrv32::encode::demoPicture(kW, kH, 1).luma, kW, kH, plane);
        intra = *kelvra::qeldrv32::encode::encodePrefixStream(a.symbols);
        delta = *kelvra::qeldrv32::encode::encodePrefixStream(b.symbols);
    }
};

// Reads byte 0 as n, the internal node count, and byte 1 as e, the end value. Next come n child
// pairs, then the bits, most significant first. Values above e are internal nodes e+1..e+n, and
// root is e+n. With e = 3 and n = 2, root 5 uses pairs[2] and pairs[3].
std::size_t bitWalk(const std::uint8_t* s, std::uint8_t* out) {
    const unsigned n = s[0], e = s[1], root = e + n;
    const std::uint8_t* pairs = s + 2;
    const std::uint8_t* bits = s + 2 + 2 * n;
    std::size_t count = 0;
    unsigned node = root;
    for (std::size_t i = 0;; ++i) {
        // Bit i comes from byte i >> 3, counted from its top bit: i = 9 reads byte 1 shifted right
        // by 6.
        const unsigned child = pairs[2 * (node - e - 1) + ((bits[i >> 3] >> (7 - (i & 7))) & 1)];
        // The end value stops the walk; the result is the count of symbols written. Values below e
        // are symbols and restart the walk at the root.
        if (child == e) return count;
        if (child < e) {
            out[count++] = static_cast<std::uint8_t>(child);
            node = root;
        } else {
            node = child;
        }
    }
}

// One prefix-code decoder over a demo stream; the items are its symbols.
template <typename Decode>
void treeDecoding(benchmark::State& st, bool delta, Decode decode) {
    // Built on the first call, before its timing loop, and then shared by all tree benchmarks.
    static const Streams streams;
    const Bytes& s = delta ? streams.delta : streams.intra;
    Bytes out(std::size_t(kW) * kH + 4);
    std::size_t n = 0;
    for (auto _ : st) {
        n = decode(s.data(), out);
        benchmark::DoNotOptimize(out.data());
    }
    // n is the symbol count of the last iteration; each iteration decodes the same stream, so all
    // iterations produce the same count.
    st.SetItemsProcessed(st.iterations() * std::int64_t(n));
}

void treeModule(benchmark::State& st, bool delta) {
    treeDecoding(st, delta, [](const std::uint8_t* s, Bytes& out) {
        return kelvra::qeldrv32::core::treeDecode(s, out.data(), out.size(), std::size_t(kW) * kH / 2);
    });
}

void treePlain(benchmark::State& st, bool delta) {
    treeDecoding(st, delta, [](const std::uint8_t* s, Bytes& out) { return bitWalk(s, out.data()); });
}

// Decode + draw (mode 2) of a whole frame; frames/s is the items rate.
void decodeAndDraw(benchmark::State& st, bool delta) {
    const auto& drv = g_module->header();
    Bytes block(kelvra::qeldrv32::stateRegionSizes(kW, kH, 2, 0).total);
    drv.DrvCreate(kW, kH, 2, nullptr, 0, 0xF800, 0x07E0, 0x1F, 255, 0, block.data());
    kelvra::qeldrv32::encode::FrameEncoder encoder(kW, kH, 0);
    Bytes intra = *encoder.encode(kelvra::qeldrv32::encode::demoPicture(kW, kH, 0), kelvra::qeldrv32::encode::demoFrameOptions(0));
    Bytes next = *encoder.encode(kelvra::qeldrv32::encode::demoPicture(kW, kH, 1), kelvra::qeldrv32::encode::demoFrameOptions(1));
    Bytes out(std::size_t(kW) * kH * 2);
    // The intra frame is decoded once before timing, so a delta frame has a picture to apply to.
    drv.DrvDecompress(block.data(), intra.data(), 0);
    Bytes& frame = delta ? next : intra;
    for (auto _ : st) {
        drv.DrvDecompress(block.data(), frame.data(), 0);
        drv.DrvDrawFrame(block.data(), out.data(), 0, 0);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // One frame per iteration, so the items rate is frames per second; the label gives the frame's
    // packed size.
    st.SetItemsProcessed(st.iterations());
    std::string label = std::to_string(frame.size());
    label.append(" bytes");
    st.SetLabel(label);
}

// The validator on the same frames: what a host that reads files adds per frame.
void validateFrame(benchmark::State& st, bool delta) {
    kelvra::qeldrv32::encode::FrameEncoder encoder(kW, kH, 0);
    Bytes intra = *encoder.encode(kelvra::qeldrv32::encode::demoPicture(kW, kH, 0), kelvra::qeldrv32::encode::demoFrameOptions(0));
    Bytes next = *encoder.encode(kelvra::qeldrv32::encode::demoPicture(kW, kH, 1), kelvra::qeldrv32::encode::demoFrameOptions(1));
    const Bytes& frame = delta ? next : intra;
    // The validator is set up for the same 640 x 480 state, and any refused frame marks the run as
    // failed.
    kelvra::qeldrv32::validate::FrameValidator validator(kelvra::qeldrv32::validate::FrameParams::forState(kW, kH, 0, 0));
    for (auto _ : st) {
        if (!validator.check(frame.data(), frame.size()).ok()) st.SkipWithError("frame refused");
    }
    st.SetItemsProcessed(st.iterations());
}

// Registers modes 2 to 5, normal and double, each as a module and plain pair (16 benchmarks), then
// 2 tree pairs and 4 frame benchmarks.
void registerAll() {
    for (std::uint32_t mode = 2; mode <= 5; ++mode) {
        for (bool doubled : {false, true}) {
            const std::string base = "writer/mode" + std::to_string(mode) + (doubled ? "/double" : "/normal");
            benchmark::RegisterBenchmark((base + "/module").c_str(), writerModule, mode, doubled);
            benchmark::RegisterBenchmark((base + "/plain").c_str(), writerPlain, mode, doubled);
        }
    }
    for (bool delta : {false, true}) {
        const std::string base = std::string("tree/") + (delta ? "delta" : "intra");
        benchmark::RegisterBenchmark((base + "/module").c_str(), treeModule, delta);
        benchmark::RegisterBenchmark((base + "/plain").c_str(), treePlain, delta);
    }
    benchmark::RegisterBenchmark("frame/intra/decode_draw", decodeAndDraw, false);
    benchmark::RegisterBenchmark("frame/delta/decode_draw", decodeAndDraw, true);
    benchmark::RegisterBenchmark("frame/intra/validate", validateFrame, false);
    benchmark::RegisterBenchmark("frame/delta/validate", validateFrame, true);
}

}  // namespace

int main(int argc, char** argv) {
    // If the module fails to load, kelvra::cli::fail reports the error and main returns its value,
    // so no benchmark ever runs with an empty g_module.
    auto module = kelvra::qeldrv32::host::DriverModule::loadDefault();
    if (!module) return kelvra::cli::fail(kTool, module.error().message);
    g_module = *module;
    registerAll();
    benchmark::Initialize(&argc, argv);
    // Initialize takes the options it knows; anything left is a mistake.
    if (argc > 1) return kelvra::cli::usageError(kTool, std::string("unknown option ") + argv[1], kUsage);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Releases the module once all benchmarks are done and Shutdown has returned.
    g_module.reset();
    return 0;
}
