// Writes the seed corpus of the Qel frame fuzzer: encoder-made sequences in
// every version and output mode, both chroma modes, one and two refinement
// streams. Usage: make_qel_frame_corpus DIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/base/file_io.h"
#include "qel_frame_input.h"
#include "qeldrv32/encode/demo_pattern.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_qel_frame_corpus DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    int written = 0;
    // Versions 0-4 and modes 2-5 are the ranges readSettings can produce, so the loops yield 20
    // seeds.
    for (std::uint32_t version = 0; version <= 4; ++version) {
        for (std::uint32_t mode = 2; mode <= 5; ++mode) {
            kelvra::qeldrv32::fuzz::Settings s;
            // Width stays a multiple of 4 from 8 to 24, and height runs from 4 to 12, inside what
            // readSettings allows. For version 1, mode 3: width 8 + 4*4 = 24, height 4 + 6 = 10.
            s.width = 8 + 4 * ((version + mode) % 5);
            s.height = 4 + (version * 3 + mode) % 9;
            s.version = version;
            s.mode = mode;
            // Only this seed sets state flag bit 0.
            s.flags = (version == 2 && mode == 3) ? 1 : 0;
            s.quick = mode == 4;
            // Sets bit 1 for odd versions and bit 3 for mode 5, both of which survive
            // writeSettings's 0xB mask.
            s.drawFlags = (version % 2 ? 2 : 0) | (mode == 5 ? 8 : 0);
            auto input = kelvra::qeldrv32::fuzz::writeSettings(s);
            kelvra::qeldrv32::encode::FrameEncoder encoder(s.width, s.height, s.version);
            // Four frames per seed, each prefixed by appendFrame with its 16-bit length.
            for (unsigned i = 0; i < 4; ++i) {
                auto frame = encoder.encode(kelvra::qeldrv32::encode::demoPicture(s.width, s.height, i),
                                            kelvra::qeldrv32::encode::demoFrameOptions(i, 3));
                if (!frame.ok()) {
                    std::fprintf(stderr, "make_qel_frame_corpus: %s\n", frame.error().message.c_str());
                    return 1;
                }
                kelvra::qeldrv32::fuzz::appendFrame(input, *frame);
            }
            const auto path = dir / ("seed_v" + std::to_string(version) + "_m" + std::to_string(mode));
            if (auto ok = kelvra::writeFileAtomically(path, input); !ok) {
                std::fprintf(stderr, "make_qel_frame_corpus: %s\n", ok.error().message.c_str());
                return 1;
            }
            ++written;
        }
    }
    std::printf("%d seeds in %s\n", written, dir.string().c_str());
    return 0;
}
