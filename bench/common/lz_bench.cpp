// Unpacking speed of the LZ packed format against zlib inflate and a plain
// byte-by-byte LZ4 block decoder, all on the same mixed corpus: text,
// executables from /usr/bin and generated bitmaps. Output bytes per second;
// run_codec_bench.sh prints the ratios.
#include <benchmark/benchmark.h>

#include <lz4.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/base/file_io.h"
#include "common/lz/lz.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Caps each file part at 1 << 20 = 1048576 bytes, so a large executable adds at most that much to
// the corpus and to every codec's work.
constexpr std::size_t kPartLimit = 1 << 20;

// Yields an empty vector when the file cannot be read; corpus() skips empty parts. A longer file
// keeps only its first kPartLimit bytes.
Bytes readPart(const std::filesystem::path& path) {
    auto data = kelvra::readWholeFile(path);
    if (!data) return {};
    if (data->size() > kPartLimit) data->resize(kPartLimit);
    return std::move(*data);
}

// A 24-bit picture with smooth gradients, edges and a little noise.
Bytes bitmap(unsigned w, unsigned h, unsigned seed) {
    // The size is computed in std::size_t before multiplying, giving 3 bytes per pixel; 640 x 480
    // needs 921600 bytes.
    Bytes b(std::size_t(w) * h * 3);
    unsigned noise = seed;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            // Linear congruential step with unsigned wraparound; only bits 28 and 29 are used
            // below, as a noise value from 0 to 3.
            noise = noise * 1103515245u + 12345u;
            const std::size_t i = (std::size_t(y) * w + x) * 3;
            // Inside a circle centred at (w/2, h/3) with radius h/4, since h*h/16 is (h/4)
            // squared; at 640 x 480 that is centre (320, 160) and radius 120.
            const bool disc = (x - w / 2.0) * (x - w / 2.0) + (y - h / 3.0) * (y - h / 3.0) < h * h / 16.0;
            // Red is flat 220 in the disc and otherwise a horizontal ramp: at x = 320 of 640 it is
            // 320*255/640 = 127.
            b[i] = static_cast<std::uint8_t>(disc ? 220 : x * 255 / w);
            // Green is flat 40 in the disc and otherwise a sine over rows, ranging from about 28
            // to 228 with a period of about 144.5 rows.
            b[i + 1] = static_cast<std::uint8_t>(disc ? 40 : 128 + 100 * std::sin(y / 23.0));
            // Blue is a vertical ramp whose two low bits are flipped by the noise, which gives the
            // small noise in the picture.
            b[i + 2] = static_cast<std::uint8_t>((y * 255 / h) ^ ((noise >> 28) & 3));
        }
    return b;
}

// Missing files are skipped, so the corpus has between 2 and 8 parts; the two bitmaps are always
// added, so it is never empty.
std::vector<Bytes> corpus() {
    std::vector<Bytes> parts;
    for (const char* text : {"/usr/share/common-licenses/GPL-3", "/usr/share/common-licenses/Apache-2.0",
                             "/usr/share/common-licenses/GFDL-1.3"})
        if (auto p = readPart(text); !p.empty()) parts.push_back(std::move(p));
    for (const char* exe : {"/usr/bin/cmake", "/usr/bin/gdb", "/usr/bin/bash"})
        if (auto p = readPart(exe); !p.empty()) parts.push_back(std::move(p));
    parts.push_back(bitmap(640, 480, 1));
    parts.push_back(bitmap(320, 200, 2));
    return parts;
}

// The four vectors are parallel: index i of lz, zlib and lz4 is part i of original packed by that
// codec; total is the sum of the original sizes.
struct Packed {
    std::vector<Bytes> original, lz, zlib, lz4;
    std::size_t total = 0;
};

// Built once, on the first call, by the function-local static. printRatios calls it before any
// benchmark runs, so packing is never inside a timed loop.
const Packed& packed() {
    static const Packed p = [] {
        Packed out;
        out.original = corpus();
        for (const auto& part : out.original) {
            out.total += part.size();
            out.lz.push_back(kelvra::lz::pack(part));
            // compressBound gives the largest possible output; compress2 at level 6 shrinks zsize
            // to the bytes it wrote, and the buffer is trimmed to that.
            uLongf zsize = compressBound(part.size());
            Bytes z(zsize);
            compress2(z.data(), &zsize, part.data(), part.size(), 6);
            z.resize(zsize);
            out.zlib.push_back(std::move(z));
            // The int casts rely on parts being at most kPartLimit bytes. LZ4_compress_default
            // returns the number of bytes written.
            Bytes l(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(part.size()))));
            const int lsize = LZ4_compress_default(reinterpret_cast<const char*>(part.data()),
                                                   reinterpret_cast<char*>(l.data()), static_cast<int>(part.size()),
                                                   static_cast<int>(l.size()));
            l.resize(static_cast<std::size_t>(lsize));
            out.lz4.push_back(std::move(l));
        }
        return out;
    }();
    return p;
}

// The LZ4 block format decoded one byte at a time, checking every bound.
std::size_t plainLz4(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t cap) {
    // ip is the read position in the packed input and op is the write position in the output.
    std::size_t ip = 0, op = 0;
    // Extends a 4-bit length: only 15 reads more bytes, adding each until one is below 255. Nibble
    // 15 followed by 255 and 10 gives 15 + 255 + 10 = 280. Input that ends mid-length yields
    // size_t(-1).
    auto length = [&](std::size_t base) {
        if (base != 15) return base;
        for (;;) {
            if (ip >= inSize) return std::size_t(-1);
            const std::uint8_t b = in[ip++];
            base += b;
            if (b != 255) return base;
        }
    };
    while (ip < inSize) {
        // The high nibble counts literals; the low nibble is the match length minus 4.
        const std::uint8_t token = in[ip++];
        const std::size_t lit = length(token >> 4);
        // Literals must fit in both the remaining input and the remaining output. A return of 0
        // makes run() report a size mismatch.
        if (lit > inSize - ip || lit > cap - op) return 0;
        for (std::size_t i = 0; i < lit; ++i) out[op++] = in[ip++];
        if (ip == inSize) break;  // the last sequence has literals only
        if (inSize - ip < 2) return 0;
        // The match offset is 16 bits, low byte first.
        const std::size_t offset = in[ip] | (in[ip + 1] << 8);
        ip += 2;
        // Adding 4 makes nibble 0 a 4-byte match, the shortest one.
        const std::size_t match = length(token & 15) + 4;
        // The offset must reach back into bytes already written, and 0 is refused.
        if (offset == 0 || offset > op || match > cap - op) return 0;
        // Copying one byte at a time lets a match overlap its own output: offset 1 with length 5
        // repeats the last byte five times.
        for (std::size_t i = 0; i < match; ++i, ++op) out[op] = out[op - offset];
    }
    return op;
}

// Every codec is checked against the same original parts, and out[i] gets 64 bytes more than part
// i. Each call must return exactly the original size.
template <typename Unpack>
void run(benchmark::State& st, const std::vector<Bytes>& streams, Unpack unpack) {
    const Packed& p = packed();
    std::vector<Bytes> out;
    for (const auto& part : p.original) out.emplace_back(part.size() + 64);
    for (auto _ : st) {
        for (std::size_t i = 0; i < streams.size(); ++i) {
            const std::size_t n = unpack(streams[i], out[i]);
            if (n != p.original[i].size()) st.SkipWithError("unpacked size differs from the original");
            benchmark::DoNotOptimize(out[i].data());
        }
    }
    // The content check runs after timing, so it compares only the last iteration's output and
    // adds no cost to the measurement.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (!std::equal(p.original[i].begin(), p.original[i].end(), out[i].begin()))
            st.SkipWithError("unpacked bytes differ from the original");
    // Throughput counts unpacked bytes, so the rates of all three codecs are comparable.
    st.SetBytesProcessed(st.iterations() * std::int64_t(p.total));
}

void lzUnpack(benchmark::State& st) {
    run(st, packed().lz, [](const Bytes& in, Bytes& out) {
        return kelvra::lz::unpack(in.data(), in.size(), out.data(), out.size()).produced;
    });
}

void zlibInflate(benchmark::State& st) {
    run(st, packed().zlib, [](const Bytes& in, Bytes& out) {
        // uncompress takes the output capacity in size and sets it to the bytes produced; any
        // result other than Z_OK counts as 0 bytes.
        uLongf size = out.size();
        return uncompress(out.data(), &size, in.data(), in.size()) == Z_OK ? std::size_t(size) : 0;
    });
}

void lz4Plain(benchmark::State& st) {
    run(st, packed().lz4,
        [](const Bytes& in, Bytes& out) { return plainLz4(in.data(), in.size(), out.data(), out.size()); });
}

// Sums the packed sizes per codec over all parts, for comparison with the total original size.
void printRatios() {
    const Packed& p = packed();
    std::size_t lz = 0, z = 0, l4 = 0;
    for (std::size_t i = 0; i < p.original.size(); ++i) {
        lz += p.lz[i].size();
        z += p.zlib[i].size();
        l4 += p.lz4[i].size();
    }
    std::printf("corpus: %zu parts, %zu bytes; packed sizes: lz %zu, zlib %zu, lz4 %zu\n", p.original.size(), p.total,
                lz, z, l4);
}

}  // namespace

BENCHMARK(lzUnpack)->Name("lz/unpack/kelvra");
BENCHMARK(zlibInflate)->Name("lz/unpack/zlib");
BENCHMARK(lz4Plain)->Name("lz/unpack/lz4_plain");

int main(int argc, char** argv) {
    // Runs before benchmark::Initialize, so the corpus is read and packed, and the sizes printed,
    // before argument parsing and timing.
    printRatios();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
