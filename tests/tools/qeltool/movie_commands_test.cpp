// Runs qeltool info, verify and decode on Qel movies written to a temporary
// folder: decode --raw must equal `raw` on the same frames and the module
// called directly (mode 3 switching tables with the frames' palette
// numbers), PNG pictures must hold the same pixels, verify must name every
// bad frame, and refused input must leave no output behind.
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/base/byte_reader.h"
#include "common/base/file_io.h"
#include "tests/tools/qeltool/qeltool_fixture.h"
#include "common/lz/lz.h"
#include "qeldrv32/encode/demo_pattern.h"
#include "qeldrv32/host/driver_module.h"
#include "qellib/avi_writer.h"
#include "qellib/wave_file.h"

namespace kelvra::tools::qeltool {

namespace fs = std::filesystem;

namespace {

using namespace kelvra::tools::qeltool::test;

// Every movie here is 32x16, six frames, version 4.
constexpr std::uint32_t kW = 32, kH = 16, kFrames = 6, kVersion = 4;

// Each of the 65536 entries lies in 20*seed .. 20*seed+10 (seed 0 gives 0..10, seed 1 gives
// 20..30), so tables from different seeds never share a value. The table is returned LZ-packed.
Bytes packedTable(unsigned seed) {
    std::mt19937 rng(seed);
    Bytes table(65536);
    for (auto& v : table) v = static_cast<std::uint8_t>(rng() % 11 + 20 * seed);
    return lz::pack(table);
}

// Byte i is i*(seed+3) modulo 256, so palettes from different seeds differ.
qellib::Palette palette(unsigned seed) {
    qellib::Palette p{};
    for (unsigned i = 0; i < 768; ++i) p[i] = static_cast<std::uint8_t>(i * (seed + 3));
    return p;
}

// Frames of the demo sequence: intra at 0 and 3, both chroma modes, one and
// two refinement streams.
std::vector<Bytes> encodeFrames() {
    qeldrv32::encode::FrameEncoder encoder(kW, kH, kVersion);
    std::vector<Bytes> frames;
    for (unsigned i = 0; i < kFrames; ++i) {
        // Frame i takes its picture and options from the demo sequence, with 3 as the second
        // argument of demoFrameOptions.
        auto frame = encoder.encode(qeldrv32::encode::demoPicture(kW, kH, i), qeldrv32::encode::demoFrameOptions(i, 3));
        EXPECT_TRUE(frame.ok());
        frames.push_back(*frame);
    }
    return frames;
}

// Adds one palette and one packed table per count. With more than one palette, frames use palettes
// 0,0,1,1,0,1; otherwise framePalettes stays empty. The sound is six chunks of 1102 16-bit mono
// samples, 2204 bytes each and 13224 in all.
qellib::QelAviContent movieContent(unsigned paletteCount) {
    qellib::QelAviContent c;
    c.width = kW;
    c.height = kH;
    c.version = kVersion;
    c.rate = 10;
    c.branchStarts = {0, 3};
    c.frames = encodeFrames();
    for (unsigned p = 0; p < paletteCount; ++p) {
        c.palettes.push_back(palette(p));
        c.lookups.push_back(packedTable(p));
    }
    if (paletteCount > 1) c.framePalettes = {0, 0, 1, 1, 0, 1};
    c.wave = qellib::pcmFormat(11025, 1, 16);
    for (unsigned i = 0; i < kFrames; ++i) c.audio.push_back(Bytes(2 * 1102, static_cast<std::uint8_t>(i)));
    return c;
}

class MovieCommandsTest : public QeltoolFixture {
protected:
    // If the movie cannot be built, the failure is reported and an empty file is written, so the
    // command under test fails instead of the helper.
    fs::path writeMovie(const std::string& name, const qellib::QelAviContent& content) {
        auto bytes = qellib::buildQelAvi(content);
        EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().message);
        return write(name, bytes.ok() ? *bytes : Bytes{});
    }
    // Runs qeltool decode into decoded.raw with the given options, so each call replaces the last
    // output. It returns empty bytes if the file cannot be read.
    Bytes decodeRaw(const fs::path& movie, const std::string& options) {
        const fs::path out = m_dir / "decoded.raw";
        const auto r = run("decode " + quoted(movie) + " --raw " + quoted(out) + " " + options);
        EXPECT_EQ(r.status, 0) << r.err;
        auto bytes = readWholeFile(out);
        return bytes.ok() ? *bytes : Bytes{};
    }

};

// Output bytes per pixel: mode 2 gives 2, mode 3 gives 1, mode 4 gives 3, and any other mode (5
// here) gives 4.
unsigned bytesPerPixel(std::uint32_t mode) { return mode == 2 ? 2 : mode == 3 ? 1 : mode == 4 ? 3 : 4; }

struct OutputCase {
    const char* name;
    std::uint32_t mode, saturation;
    const char* masks;  // empty = the mode's default
    bool quick;
};

// The masks option is added only when the string is non-empty, checked by its first character.
std::string optionsOf(const OutputCase& c) {
    std::string s = "--mode " + std::to_string(c.mode) + " --saturation " + std::to_string(c.saturation);
    if (*c.masks) s += std::string(" --masks ") + c.masks;
    if (c.quick) s += " --quick";
    return s;
}

// Makes test output name a case by its name field instead of its raw bytes.
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class DecodeRawTest : public MovieCommandsTest, public ::testing::WithParamInterface<OutputCase> {};

// Writes each encoded frame to its own file and decodes them with `raw`, using the options given
// to `decode`. Mode 3 also needs the movie's only lookup table.
TEST_P(DecodeRawTest, EqualsRawOnTheSameFrames) {
    const OutputCase& c = GetParam();
    const auto content = movieContent(1);
    const Bytes decoded = decodeRaw(writeMovie("movie.avi", content), optionsOf(c));

    std::string frames;
    for (std::size_t i = 0; i < content.frames.size(); ++i) {
        frames += ' ';
        frames += quoted(write("frame" + std::to_string(i), content.frames[i]));
    }
    const fs::path rawOut = m_dir / "raw.out";
    std::string args = "raw --width " + std::to_string(kW) + " --height " + std::to_string(kH) + " --version " +
                       std::to_string(kVersion) + frames + " " + optionsOf(c) + " --out " + quoted(rawOut);
    if (c.mode == 3) args += " --table " + quoted(write("table", content.lookups[0]));
    const auto r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    auto expected = readWholeFile(rawOut);
    ASSERT_TRUE(expected.ok());
    // For example mode 4 must give 6*32*16*3 = 9216 bytes.
    EXPECT_EQ(decoded.size(), std::size_t(kFrames) * kW * kH * bytesPerPixel(c.mode));
    // Compares with EXPECT_TRUE so a mismatch does not print every byte.
    EXPECT_TRUE(decoded == *expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, DecodeRawTest,
                         ::testing::Values(OutputCase{"mode2", 2, 255, "", false},
                                           OutputCase{"mode2Masks555Quick", 2, 90, "0x7C00,0x3E0,0x1F", true},
                                           OutputCase{"mode3", 3, 255, "", false},
                                           OutputCase{"mode4", 4, 127, "", false},
                                           OutputCase{"mode5Swapped", 5, 255, "0xFF,0xFF00,0xFF0000", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// What the module draws in mode 3 when the host switches to each frame's
// palette table before decoding it.
Bytes moduleMode3(const qellib::QelAviContent& c) {
    // Loads the default driver module, creates the decoder in a state block sized for mode 3 with
    // the first frame's table, and sets a new table only when a frame's palette number differs
    // from the previous frame's. It needs framePalettes to have one entry per frame, so it only
    // works for content with more than one palette.
    auto module = qeldrv32::host::DriverModule::loadDefault();
    EXPECT_TRUE(module.ok());
    const auto& drv = (*module)->header();
    Bytes block(qeldrv32::stateRegionSizes(kW, kH, 3, 0).total);
    drv.DrvCreate(kW, kH, 3, const_cast<std::uint8_t*>(c.lookups[c.framePalettes[0]].data()), 0, 0, 0, 0, 255,
                  kVersion, block.data());
    Bytes out, pixels(std::size_t(kW) * kH);
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        if (i == 0 || c.framePalettes[i] != c.framePalettes[i - 1])
            drv.DrvSetTable(block.data(), const_cast<std::uint8_t*>(c.lookups[c.framePalettes[i]].data()), 0, 0, 0,
                            255, 0);
        // Decodes from a copy, so the content's frame bytes stay unchanged whatever the module
        // does to its input buffer.
        Bytes frame = c.frames[i];
        drv.DrvDecompress(block.data(), frame.data(), 0);
        drv.DrvDrawFrame(block.data(), pixels.data(), 0, 0);
        out.insert(out.end(), pixels.begin(), pixels.end());
    }
    return out;
}

TEST_F(MovieCommandsTest, Mode3FollowsTheFramesPaletteNumbers) {
    const auto content = movieContent(2);
    const Bytes decoded = decodeRaw(writeMovie("movie.avi", content), "--mode 3");
    const Bytes expected = moduleMode3(content);
    EXPECT_TRUE(decoded == expected);
    // The two tables differ, so a decoder that kept the first one would not match.
    auto single = content;
    // Same frames with every frame on palette 0.
    single.framePalettes.assign(kFrames, 0);
    EXPECT_FALSE(moduleMode3(single) == expected);
}

// A PNG's header fields, palette and inflated rows without their filter bytes.
struct Png {
    std::uint32_t width = 0, height = 0;
    std::uint8_t colourType = 0;
    Bytes palette, pixels;
};

// Skips the 8-byte signature and reads chunks while a whole chunk header and CRC (12 bytes) could
// remain. Type and data are read together so the CRC can be checked over both. From IHDR it takes
// width, height and the colour type at offset 9, from PLTE the palette, and every IDAT is joined
// for inflating.
Png readPng(const Bytes& file) {
    Png png;
    Bytes idat;
    ByteReader r(file);
    r.skip(8);
    while (r.remaining() >= 12) {
        const std::uint32_t size = *r.readUint32BE();
        Bytes typeAndData(size + 4);
        r.readInto(typeAndData.data(), typeAndData.size());
        const std::uint32_t crc = *r.readUint32BE();
        EXPECT_EQ(crc, crc32(0, typeAndData.data(), static_cast<uInt>(typeAndData.size())));
        const std::string type(typeAndData.begin(), typeAndData.begin() + 4);
        const Bytes data(typeAndData.begin() + 4, typeAndData.end());
        if (type == "IHDR") {
            ByteReader header(data);
            png.width = *header.readUint32BE();
            png.height = *header.readUint32BE();
            png.colourType = data[9];
        } else if (type == "PLTE") {
            png.palette = data;
        } else if (type == "IDAT") {
            idat.insert(idat.end(), data.begin(), data.end());
        }
    }
    // Colour type 2 stores three bytes per pixel; any other type is read as one byte per pixel.
    const std::size_t rowBytes = png.width * (png.colourType == 2 ? 3 : 1);
    Bytes rows((rowBytes + 1) * png.height);
    uLongf size = rows.size();
    EXPECT_EQ(uncompress(rows.data(), &size, idat.data(), static_cast<uLong>(idat.size())), Z_OK);
    for (std::uint32_t y = 0; y < png.height; ++y) {
        // Each row must begin with filter byte 0, and that byte is dropped from the pixels.
        EXPECT_EQ(rows[y * (rowBytes + 1)], 0);
        png.pixels.insert(png.pixels.end(), rows.begin() + y * (rowBytes + 1) + 1,
                          rows.begin() + (y + 1) * (rowBytes + 1));
    }
    return png;
}

// Decodes the same movie four ways: raw mode 5, PNG, raw mode 3 and PNG mode 3. The PNG files are
// named frame00000.png to frame00005.png.
TEST_F(MovieCommandsTest, PngPicturesHoldTheDrawnPixels) {
    const auto content = movieContent(2);
    const fs::path movie = writeMovie("movie.avi", content);
    const Bytes argb = decodeRaw(movie, "--mode 5");
    ASSERT_EQ(run("decode " + quoted(movie) + " --out " + quoted(m_dir / "rgb")).status, 0);
    const Bytes indices = decodeRaw(movie, "--mode 3");
    ASSERT_EQ(run("decode " + quoted(movie) + " --mode 3 --out " + quoted(m_dir / "pal")).status, 0);
    const std::size_t pixels = std::size_t(kW) * kH;
    for (unsigned f = 0; f < kFrames; ++f) {
        const std::string name = "frame0000" + std::to_string(f) + ".png";
        const Png rgb = readPng(*readWholeFile(m_dir / "rgb" / name));
        ASSERT_EQ(rgb.width, kW);
        ASSERT_EQ(rgb.height, kH);
        ASSERT_EQ(rgb.colourType, 2);
        ASSERT_EQ(rgb.pixels.size(), pixels * 3);
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* px = &argb[(f * pixels + i) * 4];
            // In the mode 5 output, bytes 2, 1 and 0 of each 4-byte pixel must be the PNG's red,
            // green and blue.
            ASSERT_EQ(rgb.pixels[3 * i], px[2]) << "frame " << f << " pixel " << i;
            ASSERT_EQ(rgb.pixels[3 * i + 1], px[1]);
            ASSERT_EQ(rgb.pixels[3 * i + 2], px[0]);
        }
        const Png pal = readPng(*readWholeFile(m_dir / "pal" / name));
        ASSERT_EQ(pal.colourType, 3);
        const auto& want = content.palettes[content.framePalettes[f]];
        // Each palette PNG must carry all 768 bytes of its frame's palette, and its pixel indices
        // must equal that frame's slice of the mode 3 raw decode.
        EXPECT_TRUE(std::equal(pal.palette.begin(), pal.palette.end(), want.begin()) && pal.palette.size() == 768);
        EXPECT_TRUE(std::equal(pal.pixels.begin(), pal.pixels.end(), indices.begin() + f * pixels) &&
                    pal.pixels.size() == pixels);
    }
}

TEST_F(MovieCommandsTest, InfoListsStreamsBranchesPalettesAndKeyFrames) {
    const auto r = run("info " + quoted(writeMovie("movie.avi", movieContent(2))));
    ASSERT_EQ(r.status, 0) << r.err;
    // The palette lines list palette 0 for frames 0-1 and 4 and palette 1 for frames 2-3 and 5.
    // The sound is 13224 bytes in 6 chunks of 2204, and the index has 12 entries: six video frames
    // plus six sound chunks.
    for (const char* line :
         {"streams: video, sound\n", "video: Qel version 4, 32 x 16, 6 frames\n",
          "rate: 10/1 frames/s (10.000), 100000 microseconds a frame, 0.600 s\n",
          "sound: PCM, 11025 Hz, 1 channel, 16 bits, 13224 bytes in 6 chunks\n",
          "branches: 2: starting at frames 0, 3\n", "palettes: 2\n", "frames 0-1, 4\n", "frames 2-3, 5\n",
          "key frames: 2: 0, 3\n", "index: 12 entries\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST_F(MovieCommandsTest, VerifyNamesEveryBadFrame) {
    auto content = movieContent(0);
    EXPECT_EQ(run("verify " + quoted(writeMovie("good.avi", content))).status, 0);
    // Frame 2 is cut to half its length.
    content.frames[2].resize(content.frames[2].size() / 2);
    content.frames[4][content.frames[4].size() - 1] ^= 0xFF;
    // After these two steps frame 4 is two bytes shorter than encoded.
    content.frames[4].resize(content.frames[4].size() - 2);
    const auto r = run("verify " + quoted(writeMovie("bad.avi", content)));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("frame 2: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("frame 4: "), std::string::npos) << r.err;
    // Frame 3 is left intact, so it must not be named, and the summary must count 2 of the 6
    // frames.
    EXPECT_EQ(r.err.find("frame 3: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("2 of 6 frames"), std::string::npos) << r.err;
}

struct FailureCase {
    const char* name;
    std::string args;  // MOVIE, PLAIN, BAD and OUT are replaced
    int status;
    const char* expected;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class MovieFailureTest : public MovieCommandsTest, public ::testing::WithParamInterface<FailureCase> {};

// Builds a good movie, one whose frame 3 is cut to 10 bytes, and a 300-byte file of sevens that is
// not a movie. Only the first occurrence of each placeholder is replaced, so in decodeBothOutputs
// the second OUT stays as the literal word, which still passes both options. Neither the output
// nor its .partial file may exist afterwards.
TEST_P(MovieFailureTest, IsRefusedAndLeavesNoOutput) {
    auto content = movieContent(0);
    const fs::path movie = writeMovie("movie.avi", content);
    content.frames[3].resize(10);
    const fs::path bad = writeMovie("bad.avi", content);
    const fs::path plain = write("plain.avi", Bytes(300, 7));
    const fs::path out = m_dir / "out";
    std::string args = GetParam().args;
    for (auto [key, path] : {std::pair{"MOVIE", movie}, {"PLAIN", plain}, {"BAD", bad}, {"OUT", out}})
        if (auto at = args.find(key); at != std::string::npos) args.replace(at, std::string(key).size(), quoted(path));
    const auto r = run(args);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_NE(r.err.find(GetParam().expected), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out.string() + ".partial"));
}

// Status 2 marks wrong arguments (both outputs, mode 3 without palettes, two movie files). Status
// 1 marks refused input or values.
INSTANTIATE_TEST_SUITE_P(
    Commands, MovieFailureTest,
    ::testing::Values(FailureCase{"infoNotAMovie", "info PLAIN", 1, "is not a Qel movie"},
                      FailureCase{"verifyNotAMovie", "verify PLAIN", 1, "is not a Qel movie"},
                      FailureCase{"decodeBadFrame", "decode BAD --raw OUT", 1, "frame 3 is refused: "},
                      FailureCase{"decodeBothOutputs", "decode MOVIE --raw OUT --out OUT", 2, "exactly one of"},
                      FailureCase{"decodeMode3WithoutPalettes", "decode MOVIE --mode 3 --raw OUT", 2,
                                  "mode 3 needs the movie's palettes"},
                      FailureCase{"decodeBadMode", "decode MOVIE --mode 7 --raw OUT", 1, "mode 7 is outside 2..5"},
                      FailureCase{"decodeOverlappingMasks", "decode MOVIE --masks 0xF800,0xFFE0,0x1F --raw OUT", 1,
                                  "colour masks overlap"},
                      FailureCase{"verifyTwoFiles", "verify MOVIE MOVIE", 2, "exactly one movie file"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace

}  // namespace kelvra::tools::qeltool
