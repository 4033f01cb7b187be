// qelenc run as a program: BMP folders and raw frames on standard input in,
// movies out that the movie library opens, that key every branch start and
// carry the sound and palettes, and that decode through the real module
// close to the input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

#include "common/base/byte_reader.h"
#include "common/image/bmp.h"
#include "qeldrv32/qeldrv32.h"
#include "qellib/qel_decompressor.h"
#include "qellib/qel_stream_handler.h"
#include "qellib/wave_file.h"
#include "tests/support/command_output.h"
#include "tools/qelenc/colour_model.h"

namespace kelvra::tools::qelenc {
namespace {

// Creates a folder with a random name under the system temporary folder and removes it with all
// its contents on destruction. The error_code overload keeps the destructor from throwing if
// removal fails.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() / ("qelenc-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Creates or truncates the file and writes the bytes as they are.
void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Soft moving colours, well inside what the codec's colour space holds.
RgbImage frame(std::uint32_t w, std::uint32_t h, std::uint32_t n) {
    // The sine and cosine terms keep red within 50..170, green within 70..170 and blue within
    // 60..140. The frame number n shifts the red and green waves, so successive frames differ.
    RgbImage image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &image.pixels[3 * (std::size_t(y) * w + x)];
            p[0] = std::uint8_t(110 + 60 * std::sin((x + 3.0 * n) / 9.0));
            p[1] = std::uint8_t(120 + 50 * std::sin((y + 2.0 * n) / 7.0));
            p[2] = std::uint8_t(100 + 40 * std::cos((x + y) / 11.0));
        }
    return image;
}

// 2>&1 merges standard error into the captured output. When an input file is given, it becomes the
// program's standard input.
test::CommandRun run(const std::string& arguments, const std::filesystem::path* input = nullptr) {
    std::string command = std::string(QELENC_PATH) + " " + arguments + " 2>&1";
    if (input) command += " < " + input->string();
    return test::runCommand(command);
}

// Decodes the movie from frame 0 into 32-bit pixels and compares each pixel with the source RGB
// bytes. Shifts 16, 8 and 0 take red, green and blue out of each word, matching the 0xFF0000,
// 0xFF00 and 0xFF masks. PSNR is 10*log10(255^2 * samples / squared error). The error is floored
// at 1, so an exact decode gives a finite value. The result is 0 if the decompressor cannot be
// created or no sample was compared, and decoding stops early if a frame cannot be read.
double decodedPsnr(__QELSTREAMHANDLER& handler, const std::vector<RgbImage>& source) {
    void* state = CreateQelDecompressor(handler.nWidth, handler.nHeight, 5, nullptr, 0, 0xFF0000, 0xFF00, 0xFF, 255,
                                        handler.nVersion);
    if (!state || GetLastErrorQD()) return 0;
    std::vector<std::uint32_t> pixels(handler.nWidth * handler.nHeight);
    double squared = 0;
    std::size_t samples = 0;
    handler.seekFrame(0);
    for (const auto& image : source) {
        void* data = nullptr;
        if (handler.readNextVideoFrame(&data) <= 0) break;
        DecompressQD(state, data, 0);
        DrawFrameQD(state, pixels.data(), 0, 0);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            for (int c = 0; c < 3; ++c) {
                const int decoded = int(pixels[i] >> (16 - 8 * c)) & 0xFF;
                const int d = decoded - image.pixels[3 * i + c];
                squared += d * d;
                ++samples;
            }
    }
    DestroyQelDecompressor(state);
    return samples ? 10 * std::log10(255.0 * 255.0 * double(samples) / std::max(squared, 1.0)) : 0;
}

// Twelve 64x48 frames are written as f000.bmp to f011.bmp, so the folder's file order is the frame
// order.
TEST(QelEncCli, EncodesABmpFolderWithSoundBranchesAndPalettes) {
    TempDir dir;
    std::filesystem::create_directories(dir / "frames");
    std::vector<RgbImage> source;
    for (std::uint32_t n = 0; n < 12; ++n) {
        source.push_back(frame(64, 48, n));
        char name[32];
        std::snprintf(name, sizeof name, "f%03u.bmp", n);
        writeBytes(dir / "frames" / name, kelvra::image::encodeBmp24(source.back()));
    }
    std::vector<std::uint8_t> samples(8000);  // one second of 8 kHz mono 8-bit: more than the movie
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::uint8_t(i);
    writeBytes(dir / "sound.wav", qellib::buildWave(qellib::pcmFormat(8000, 1, 8), samples));
    std::vector<std::uint8_t> palette(768);
    // Grey ramp: entry k holds level k in all three channels.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = std::uint8_t(i / 3);
    writeBytes(dir / "grey.pal", palette);

    const auto out = dir / "movie.avi";
    // With --keyint 100 only frame 0 and the branch starts 5 and 9 are keyed within 12 frames. The
    // palette file is given twice, so the movie holds two palettes and --palette-at 9:1 switches
    // to the second at frame 9.
    const auto result = run("--input " + (dir / "frames").string() + " -o " + out.string() + " --fps 12 --wav " +
                            (dir / "sound.wav").string() + " --branch 5 --branch 9 --keyint 100 --palette " +
                            (dir / "grey.pal").string() + " --palette " + (dir / "grey.pal").string() +
                            " --palette-at 9:1 --quiet");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("PSNR: "), std::string::npos) << result.output;

    __QELSTREAMHANDLER handler;
    ASSERT_TRUE(handler.initStreamer(out.c_str(), 2)) << handler.errorText();
    const auto& info = handler.info();
    EXPECT_EQ(handler.nFrames, 12u);
    EXPECT_EQ(info.branchStarts, (std::vector<std::uint32_t>{0, 5, 9}));
    // 1,000,000 microseconds / 12 frames, truncated, gives 83,333.
    EXPECT_EQ(handler.nMicrosPerFrame, 83'333u);
    const std::uint8_t* index = handler.getIndex();
    for (std::uint32_t f = 0; f < 12; ++f) {
        const bool key = f == 0 || f == 5 || f == 9;
        // Index entries are read at a 32-byte stride with the flags word at offset 4. Bit 0x10
        // must be set exactly on frames 0, 5 and 9.
        EXPECT_EQ((kelvra::loadUint32LE(index + 32 * f + 4) & 0x10) != 0, key) << "frame " << f;
    }
    ASSERT_TRUE(info.wave);
    std::size_t soundBytes = 0;
    for (const auto& chunk : info.audio) soundBytes += chunk.size;
    EXPECT_EQ(soundBytes, 8000u);  // exactly one second of sound for 12 frames at 12 frames/s
    ASSERT_EQ(info.palettes.size(), 2u);
    // Frame 8 still uses palette 0 and the switch takes effect at frame 9.
    EXPECT_EQ(info.framePalettes[8], 0u);
    EXPECT_EQ(info.framePalettes[9], 1u);
    // 32 dB is the required decode quality for the soft test pattern.
    EXPECT_GE(decodedPsnr(handler, source), 32.0);
}

// Five 32x20 frames are concatenated as raw RGB bytes and sent on standard input. Both version 0
// and version 4 are encoded to the same output path, each run replacing the last.
TEST(QelEncCli, EncodesRawFramesFromStandardInput) {
    TempDir dir;
    std::vector<RgbImage> source;
    std::vector<std::uint8_t> raw;
    for (std::uint32_t n = 0; n < 5; ++n) {
        source.push_back(frame(32, 20, n));
        raw.insert(raw.end(), source.back().pixels.begin(), source.back().pixels.end());
    }
    writeBytes(dir / "in.rgb", raw);
    const auto out = dir / "raw.avi";
    const auto input = dir / "in.rgb";
    for (const char* version : {"0", "4"}) {
        const auto result = run("--raw 32x20 -o " + out.string() + " --version " + version + " --quiet", &input);
        ASSERT_EQ(result.status, 0) << result.output;
        __QELSTREAMHANDLER handler;
        ASSERT_TRUE(handler.initStreamer(out.c_str(), 2)) << handler.errorText();
        EXPECT_EQ(handler.nFrames, 5u);
        // The version written in the stream header must be the one passed with --version.
        EXPECT_EQ(handler.nVersion, std::uint32_t(std::stoi(version)));
        EXPECT_GE(decodedPsnr(handler, source), 32.0) << "version " << version;
    }
}

struct BadRun {
    const char* name;
    std::string arguments;
    const char* message;
};

// Every case gets the same 100-byte standard input, shorter than one 32x20 frame of 1920 bytes,
// which is why the CutFrame case fails. A width of 30 is not a multiple of 4. No case may leave
// x.avi behind.
TEST(QelEncCli, RefusesBadInputWithAMessageAndLeavesNoFile) {
    TempDir dir;
    writeBytes(dir / "short.rgb", std::vector<std::uint8_t>(100));
    const auto out = (dir / "x.avi").string();
    const auto shortInput = dir / "short.rgb";
    const BadRun cases[] = {
        {"NoOutput", "--raw 32x20", "no output file"},
        {"BadVersion", "--raw 32x20 -o " + out + " --version 5", "--version takes 0 to 4"},
        {"WidthNotMultipleOf4", "--raw 30x20 -o " + out, "multiple of 4"},
        {"CutFrame", "--raw 32x20 -o " + out, "ended inside a frame"},
        {"MissingFolder", "--input " + (dir / "none").string() + " -o " + out, "cannot read the folder"},
    };
    for (const auto& c : cases) {
        const auto result = run(c.arguments, &shortInput);
        EXPECT_NE(result.status, 0) << c.name;
        EXPECT_NE(result.output.find(c.message), std::string::npos) << c.name << ": " << result.output;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
    }
}

}  // namespace
}  // namespace kelvra::tools::qelenc
