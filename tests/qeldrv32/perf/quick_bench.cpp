// Quick speed checks of the decoder core while tuning it (not a test, not
// the project's benchmark suite): writers against a plain table loop, the
// tree decoder against a bit-at-a-time walk, delta decode + draw at 640 x 480.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "common/lz/lz.h"
#include "qeldrv32/core/frame_decoder.h"
#include "qeldrv32/core/luma_decoder.h"
#include "qeldrv32/core/tree_decoder.h"
#include "qeldrv32/core/writers.h"
#include "tests/qeldrv32/support/reference.h"
#include "tests/qeldrv32/support/stream_builder.h"

namespace {

// A 640x480 frame of 307200 luma samples.
constexpr std::uint32_t kWidth = 640, kHeight = 480;
using kelvra::qeldrv32::test::Bytes;

// Luma values are 0 to 63 and chroma words have their low six bits clear. The OR of a luma value
// and a chroma word is therefore a unique index below 65536, and the 4*65536-byte table covers
// 65536 entries of up to 4 bytes.
struct Planes {
    Bytes luma = Bytes(kWidth * kHeight);
    Bytes chroma = Bytes(kWidth * kHeight / 2);
    Bytes table = Bytes(4 * 65536);
    Planes() {
        // A fixed seed gives every run the same data.
        std::mt19937 rng(1);
        for (auto& l : luma) l = std::uint8_t(rng() % 64);
        for (std::size_t i = 0; i < chroma.size(); i += 2) {
            const std::uint16_t w = std::uint16_t(rng() & 0xFFC0);
            chroma[i] = std::uint8_t(w);
            chroma[i + 1] = std::uint8_t(w >> 8);
        }
        for (auto& t : table) t = std::uint8_t(rng());
    }
};
// Built on the first call, before any timed loop, and shared by every benchmark.
const Planes& planes() {
    static Planes p;
    return p;
}

// The baseline: one table lookup per pixel. Each chroma word serves two columns and two rows (x/2,
// y/2), and Pixel picks a 1-, 2- or 4-byte entry.
template <typename Pixel>
void plainLoop(benchmark::State& state) {
    const Planes& p = planes();
    std::vector<Pixel> out(kWidth * kHeight);
    const auto* table = reinterpret_cast<const Pixel*>(p.table.data());
    const auto* chroma = reinterpret_cast<const std::uint16_t*>(p.chroma.data());
    for (auto _ : state) {
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            const std::uint8_t* l = &p.luma[y * kWidth];
            const std::uint16_t* c = chroma + (y / 2) * (kWidth / 2);
            Pixel* o = &out[y * kWidth];
            for (std::uint32_t x = 0; x < kWidth; ++x) o[x] = table[l[x] | c[x / 2]];
        }
        // Keeps the compiler from dropping the output writes as unused.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(plainLoop<std::uint8_t>);
BENCHMARK(plainLoop<std::uint16_t>);
BENCHMARK(plainLoop<std::uint32_t>);

void writer(benchmark::State& state) {
    const Planes& p = planes();
    // range(0) is the PixelFormat value and range(1) selects doubling. The output is four times
    // one frame when doubling.
    const auto format = static_cast<kelvra::qeldrv32::core::PixelFormat>(state.range(0));
    const bool dbl = state.range(1);
    const unsigned bpp = kelvra::qeldrv32::core::bytesPerPixel(format);
    Bytes out(std::size_t(kWidth) * kHeight * bpp * (dbl ? 4 : 1));
    kelvra::qeldrv32::core::DrawJob job{format, p.luma.data(), p.chroma.data(), p.table.data(), kWidth, kHeight, out.data(),
                     dbl ? 2 * kWidth : kWidth, dbl, false, nullptr};
    for (auto _ : state) {
        kelvra::qeldrv32::core::drawPicture(job);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
// Five formats times two doubling settings give ten runs.
BENCHMARK(writer)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}});

struct Stream {
    Bytes bytes;
    std::size_t symbols = 0;
    Stream() {
        std::mt19937 rng(3);
        // Symbol frequencies falling off like luma changes do.
        std::vector<unsigned> weights(32);
        // Weights fall as 1 + 1000/(1+s²): symbol 0 gets 1001, 1 gets 501, 2 gets 201, 31 gets 2.
        for (unsigned s = 0; s < 32; ++s) weights[s] = 1 + 1000 / (1 + s * s);
        std::discrete_distribution<unsigned> pick(weights.begin(), weights.end());
        std::vector<std::uint8_t> data(kWidth * kHeight / 2);
        for (auto& d : data) d = std::uint8_t(pick(rng));
        // A Huffman-like tree: repeatedly join the two lightest.
        std::vector<std::pair<unsigned long, unsigned>> pool;
        for (unsigned s = 0; s < 32; ++s) pool.push_back({weights[s], s});
        // Leaf 32, with weight 1, joins the 32 data symbols. That makes 33 leaves and so 32 joins,
        // numbered from 33 upward, matching the reference decoder's rule that nodes above the
        // second header byte are internal.
        pool.push_back({1, 32});
        kelvra::qeldrv32::test::PrefixTree tree{32, {}};
        unsigned next = 33;
        while (pool.size() > 1) {
            // Sorting descending leaves the two lightest at the back. Equal weights order by id,
            // so the tree is the same on every run.
            std::sort(pool.begin(), pool.end(), std::greater<>());
            auto a = pool.back();
            pool.pop_back();
            auto b = pool.back();
            pool.pop_back();
            tree.pairs.push_back({std::uint8_t(a.second), std::uint8_t(b.second)});
            pool.push_back({a.first + b.first, next++});
        }
        bytes = kelvra::qeldrv32::test::treeStream(tree, data);
        symbols = data.size();
    }
};
const Stream& stream() {
    static Stream s;
    return s;
}

void treeDecodeTable(benchmark::State& state) {
    const Stream& s = stream();
    Bytes out(s.symbols + 8);
    for (auto _ : state) benchmark::DoNotOptimize(kelvra::qeldrv32::core::treeDecode(s.bytes.data(), out.data(), out.size(), s.symbols));
    // Reports decoded symbols per second.
    state.SetItemsProcessed(std::int64_t(state.iterations() * s.symbols));
}
BENCHMARK(treeDecodeTable);

void treeDecodeWalk(benchmark::State& state) {
    const Stream& s = stream();
    // The reference walk builds a new vector on every iteration, so its time includes that
    // allocation.
    for (auto _ : state) benchmark::DoNotOptimize(kelvra::qeldrv32::test::referenceTreeDecode(s.bytes.data()).size());
    state.SetItemsProcessed(std::int64_t(state.iterations() * s.symbols));
}
BENCHMARK(treeDecodeWalk);

void deltaDecodeAndDraw(benchmark::State& state) {
    // A mode-2 block for 640x480, laid out with the same header words the layout test checks: 60
    // at 0, width at 12, height at 16, mode at 24, the luma offset at 44 and the chroma offset at
    // 48.
    const auto sizes = kelvra::qeldrv32::stateRegionSizes(kWidth, kHeight, 2, 0);
    Bytes block(sizes.total);
    // Lay the block out by hand as the create entry would.
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) block[at + i] = std::uint8_t(v >> (8 * i));
    };
    put(0, 60);
    put(12, kWidth);
    put(16, kHeight);
    put(24, 2);
    put(44, 60);
    put(48, std::uint32_t(60 + sizes.luma));
    const kelvra::qeldrv32::core::StateView view = kelvra::qeldrv32::core::viewState(block.data());
    std::mt19937 rng(5);
    kelvra::qeldrv32::test::FrameParts parts;
    parts.intra = false;
    parts.lumaStream = stream().bytes;
    Bytes refine(kWidth * kHeight / 2);
    // About one byte in eight is nonzero, with a value from 0 to 3.
    for (auto& r : refine) r = rng() % 8 == 0 ? std::uint8_t(rng() % 4) : 0;
    parts.refinement1 = kelvra::lz::pack(refine);
    const Bytes frame = kelvra::qeldrv32::test::assembleFrame(parts);
    Bytes out(kWidth * kHeight * 2);
    const Planes& p = planes();
    kelvra::qeldrv32::core::DrawJob job{kelvra::qeldrv32::core::PixelFormat::Rgb16, view.luma, view.chroma, p.table.data(), kWidth, kHeight,
                     out.data(), kWidth, false, false, nullptr};
    for (auto _ : state) {
        // decodeFrame takes a writable frame. A fresh copy each iteration means every pass decodes
        // the same bytes.
        Bytes f = frame;
        kelvra::qeldrv32::core::decodeFrame(view, f.data(), 0);
        kelvra::qeldrv32::core::drawPicture(job);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(deltaDecodeAndDraw)->Unit(benchmark::kMicrosecond);

void deltaLumaOnly(benchmark::State& state) {
    Bytes plane(kWidth * kHeight);
    // One symbol per even column: 1 + (640-2)/2 = 320 per row, 153600 in all.
    Bytes symbols(kWidth * kHeight / 2);
    std::mt19937 rng(8);
    for (auto& s : symbols) s = std::uint8_t(rng() % 32);
    for (auto _ : state) {
        kelvra::qeldrv32::core::decodeDeltaLuma(plane.data(), kWidth, kHeight, symbols.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(deltaLumaOnly);

void refinementsOnly(benchmark::State& state) {
    Bytes plane(kWidth * kHeight);
    Bytes refine(kWidth * kHeight / 2);
    std::mt19937 rng(8);
    for (auto& r : refine) r = rng() % 8 == 0 ? std::uint8_t(rng() % 4) : 0;
    for (auto _ : state) {
        // A single refinement stream; the second is null.
        kelvra::qeldrv32::core::applyRefinements(plane.data(), plane.size(), refine.data(), nullptr, refine.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(refinementsOnly);

}  // namespace

BENCHMARK_MAIN();
