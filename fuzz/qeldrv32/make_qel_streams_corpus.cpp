// Writes the seed corpus of the stream walk fuzzer: prefix-coded streams
// long enough to be walked in pieces (skewed symbols, small and large
// alphabets) and LZ-packed streams of a few sizes, each with a matching
// count, an honest or lying layout hint and a literal range.
// Usage: make_qel_streams_corpus DIR
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/base/file_io.h"
#include "common/lz/lz.h"
#include "qeldrv32/encode/prefix_code.h"
#include "qel_streams_input.h"

namespace {

// Writes the nine parameter bytes and then the raw stream, the layout readStreamParams reads back.
bool writeSeed(const std::filesystem::path& path, const kelvra::qeldrv32::fuzz::StreamParams& p, const std::vector<std::uint8_t>& stream) {
    std::vector<std::uint8_t> input = kelvra::qeldrv32::fuzz::writeStreamParams(p);
    input.insert(input.end(), stream.begin(), stream.end());
    if (auto ok = kelvra::writeFileAtomically(path, input); !ok) {
        std::fprintf(stderr, "make_qel_streams_corpus: %s\n", ok.error().message.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_qel_streams_corpus DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    // The mt19937 sequence is fixed by the standard, but the distributions' results may differ
    // between standard libraries.
    std::mt19937 rng(17);
    int written = 0;
    // Hints are in 128ths of the stream, and 0 means no hint. 128 is its exact length, 40 under a
    // third, and 250 almost twice it. The shares rotate with the seed count.
    const std::uint8_t hints[] = {128, 0, 40, 250};
    for (std::size_t length : {3000u, 12000u, 40000u}) {
        for (unsigned alphabet : {2u, 40u, 100u}) {
            // With p = 0.45, small symbols dominate. Clamping to alphabet-1 means alphabet 2 gives
            // 0 with probability 0.45 and 1 otherwise.
            std::geometric_distribution<unsigned> geo(0.45);
            std::vector<std::uint8_t> symbols(length);
            for (auto& s : symbols) s = static_cast<std::uint8_t>(std::min(geo(rng), alphabet - 1));
            auto stream = kelvra::qeldrv32::encode::encodePrefixStream(symbols);
            if (!stream.ok()) {
                std::fprintf(stderr, "make_qel_streams_corpus: %s\n", stream.error().message.c_str());
                return 1;
            }
            kelvra::qeldrv32::fuzz::StreamParams p;
            // The expected count equals the number of symbols encoded, so these seeds should pass
            // the walk.
            p.count = static_cast<std::uint32_t>(length);
            p.hintShare = hints[written % 4];
            if (!writeSeed(dir / ("tree_" + std::to_string(written)), p, *stream)) return 1;
            ++written;
        }
    }
    for (std::size_t length : {6000u, 20000u, 60000u}) {
        for (unsigned noise : {3u, 8u}) {
            std::vector<std::uint8_t> data(length);
            // When rng()%noise is nonzero a byte falls in 1..7, otherwise in 1..200. With noise 3,
            // about a third of the bytes come from the wide range, while high below is 7.
            for (auto& b : data) b = static_cast<std::uint8_t>(1 + (rng() % noise ? rng() % 7 : rng() % 200));
            kelvra::qeldrv32::fuzz::StreamParams p;
            p.lz = true;
            p.count = static_cast<std::uint32_t>(length);
            p.hintShare = hints[written % 4];
            p.low = 1;
            p.high = noise == 3 ? 7 : 200;
            // LZ seeds pack the raw bytes, and the capacity is their unpacked length.
            if (!writeSeed(dir / ("lz_" + std::to_string(written)), p, kelvra::lz::pack(data))) return 1;
            ++written;
        }
    }
    std::printf("%d seeds in %s\n", written, dir.string().c_str());
    return 0;
}
