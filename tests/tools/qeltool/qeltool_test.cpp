// Runs the built qeltool on files in a temporary folder: raw output must
// equal what the module gives when called directly, bad input is refused
// with a message and leaves no output file, and demo writes its picture.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/base/file_io.h"
#include "tests/tools/qeltool/qeltool_fixture.h"
#include "common/lz/lz.h"
#include "qeldrv32/encode/demo_pattern.h"
#include "qeldrv32/host/driver_module.h"

namespace kelvra::tools::qeltool {

namespace fs = std::filesystem;

namespace {

using namespace kelvra::tools::qeltool::test;

// Every raw case and every frame file uses this picture size. The failure cases spell out the same
// 32 and 14 in their argument strings, so changing either value means changing those strings too.
constexpr std::uint32_t kW = 32, kH = 14;

// Collects the 16 characters after each "checksum " (9 characters) in report order. For example,
// "checksum 0123456789abcdef" gives "0123456789abcdef". The search restarts one past the previous
// hit, so every occurrence is taken.
std::vector<std::string> checksums(const std::string& report) {
    std::vector<std::string> out;
    for (auto at = report.find("checksum "); at != std::string::npos; at = report.find("checksum ", at + 1))
        out.push_back(report.substr(at + 9, 16));
    return out;
}

class QeltoolTest : public QeltoolFixture {
protected:
    // Frames of the demo sequence at version `version`, written as files.
    std::string frameFiles(std::uint32_t version, std::vector<Bytes>& frames) {
        qeldrv32::encode::FrameEncoder encoder(kW, kH, version);
        std::string list;
        // Four frames are made, which is why the raw test expects four pictures in its output.
        // Frame i uses the demo picture and options for index i. It is appended to the caller's
        // frames so that expectedPixels can replay the very same bytes.
        for (unsigned i = 0; i < 4; ++i) {
            auto frame = encoder.encode(qeldrv32::encode::demoPicture(kW, kH, i), qeldrv32::encode::demoFrameOptions(i, 3));
            EXPECT_TRUE(frame.ok());
            frames.push_back(*frame);
            // Each path gets a leading space and single quotes, so the returned string can be
            // appended straight after other command-line arguments.
            list += " '" + write("frame" + std::to_string(i), *frame).string() + "'";
        }
        return list;
    }

};

// One raw run. All-zero masks mean --masks is left out, and quick adds --quick. table picks what
// makeTable produces for --table.
struct RawCase {
    const char* name;
    std::uint32_t version, mode, flags, saturation;
    std::uint32_t masks[3];
    bool quick;
    enum class Table { None, Curve, Packed, Caller } table;
};

// Mode 2 has 2 bytes per pixel, mode 3 has 1 and mode 4 has 3. Any other mode, such as 5, has 4.
unsigned bytesPerPixel(std::uint32_t mode) { return mode == 2 ? 2 : mode == 3 ? 1 : mode == 4 ? 3 : 4; }

Bytes makeTable(RawCase::Table kind, std::uint32_t mode) {
    // Seeded with the mode so each table is the same on every run. The same bytes go both to the
    // tool's table file and to expectedPixels.
    std::mt19937 rng(mode);
    switch (kind) {
    case RawCase::Table::None: return {};
    case RawCase::Table::Curve: {
        Bytes curve(256);
        for (unsigned i = 0; i < 256; ++i) curve[i] = static_cast<std::uint8_t>(255 - i);
        return curve;
    }
    case RawCase::Table::Packed: {
        Bytes table(65536);
        // Values 0..6 in 65536 entries, handed over in lz::pack form rather than raw.
        for (auto& v : table) v = static_cast<std::uint8_t>(rng() % 7);
        return lz::pack(table);
    }
    case RawCase::Table::Caller: {
        // Unpacked: 65536 entries of 2 bytes for mode 2, 1 byte for mode 3 and 4 bytes otherwise,
        // so mode 5 gets 262144 bytes.
        Bytes table(65536 * (mode == 2 ? 2 : mode == 3 ? 1 : 4));
        for (auto& v : table) v = static_cast<std::uint8_t>(rng());
        return table;
    }
    }
    return {};
}

// What the module draws for these frames when called directly.
Bytes expectedPixels(const RawCase& c, const Bytes& table, std::vector<Bytes> frames) {
    // DrvCreate gets a state block of the total size that stateRegionSizes reports for these
    // dimensions, mode and flags. With no table it gets a null pointer rather than the data of an
    // empty vector.
    auto module = qeldrv32::host::DriverModule::loadDefault();
    EXPECT_TRUE(module.ok());
    const auto& drv = (*module)->header();
    Bytes block(qeldrv32::stateRegionSizes(kW, kH, c.mode, c.flags).total);
    drv.DrvCreate(kW, kH, c.mode, table.empty() ? nullptr : table.data(), c.flags, c.masks[0], c.masks[1],
                  c.masks[2], c.saturation, c.version, block.data());
    // One frame's pixels, reused for every frame: 32 x 14 x 2 = 896 bytes in mode 2.
    Bytes out, pixels(std::size_t(kW) * kH * bytesPerPixel(c.mode));
    for (auto& f : frames) {
        // Each frame is decompressed into the state before it is drawn. The pictures are appended
        // in frame order, which is the layout the raw file is compared against.
        drv.DrvDecompress(block.data(), f.data(), c.quick ? 1 : 0);
        drv.DrvDrawFrame(block.data(), pixels.data(), 0, 0);
        out.insert(out.end(), pixels.begin(), pixels.end());
    }
    return out;
}

class QeltoolRawTest : public QeltoolTest, public ::testing::WithParamInterface<RawCase> {};

TEST_P(QeltoolRawTest, OutputEqualsTheModuleCalledDirectly) {
    const RawCase& c = GetParam();
    std::vector<Bytes> frames;
    std::string args = "raw --width " + std::to_string(kW) + " --height " + std::to_string(kH) + " --version " +
                       std::to_string(c.version) + " --mode " + std::to_string(c.mode) + frameFiles(c.version, frames);
    args += " --flags " + std::to_string(c.flags) + " --saturation " + std::to_string(c.saturation);
    // --masks is passed only when some mask is non-zero, so the all-zero cases leave the choice to
    // the tool.
    if (c.masks[0] | c.masks[1] | c.masks[2])
        args += " --masks " + std::to_string(c.masks[0]) + "," + std::to_string(c.masks[1]) + "," +
                std::to_string(c.masks[2]);
    if (c.quick) args += " --quick";
    const Bytes table = makeTable(c.table, c.mode);
    // The table goes through a file named table in the test folder. There is no --table at all
    // when makeTable returned nothing.
    if (!table.empty()) args += " --table '" + write("table", table).string() + "'";
    const fs::path out = m_dir / "out.raw";
    const auto r = run(args + " --out '" + out.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;

    RawCase withMasks = c;
    // With no --masks given, the expected pixels use 5-6-5 masks for mode 2 and 8-8-8 masks for
    // modes 4 and 5, the values the tool must pick itself. Mode 3 keeps zeros.
    if (!(c.masks[0] | c.masks[1] | c.masks[2])) {
        const std::uint32_t m2[3] = {0xF800, 0x07E0, 0x001F}, m45[3] = {0xFF0000, 0xFF00, 0xFF};
        if (c.mode == 2) std::copy(m2, m2 + 3, withMasks.masks);
        if (c.mode == 4 || c.mode == 5) std::copy(m45, m45 + 3, withMasks.masks);
    }
    const Bytes expected = expectedPixels(withMasks, table, frames);
    auto written = readWholeFile(out);
    ASSERT_TRUE(written.ok());
    // Four pictures back to back, e.g. 4 x 32 x 14 x 3 = 5376 bytes in mode 4.
    EXPECT_EQ(written->size(), 4u * kW * kH * bytesPerPixel(c.mode));
    EXPECT_TRUE(*written == expected);
}

using T = RawCase::Table;
// Between them the cases cover modes 2 to 5, versions 0 to 4, flags 0 to 2, all four table kinds,
// quick decoding and saturations below 255. Each case name becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    Modes, QeltoolRawTest,
    ::testing::Values(RawCase{"mode2", 0, 2, 0, 255, {0, 0, 0}, false, T::None},
                      RawCase{"mode2Masks555Curve", 1, 2, 0, 200, {0x7C00, 0x03E0, 0x001F}, false, T::Curve},
                      RawCase{"mode3Packed", 2, 3, 0, 255, {0, 0, 0}, false, T::Packed},
                      RawCase{"mode3LumaOnly", 3, 3, 1, 255, {0, 0, 0}, false, T::None},
                      RawCase{"mode4Quick", 4, 4, 0, 127, {0, 0, 0}, true, T::None},
                      RawCase{"mode5Curve", 4, 5, 0, 255, {0, 0, 0}, false, T::Curve},
                      RawCase{"mode5CallerTable", 0, 5, 2, 255, {0, 0, 0}, false, T::Caller},
                      RawCase{"mode2LumaOnly", 4, 2, 1, 255, {0, 0, 0}, false, T::None}),
    [](const auto& p) { return std::string(p.param.name); });

// args is a template in which BAD and CURVE are replaced as well. status is the expected exit
// code, and expected is a piece of text the error output must contain.
struct FailureCase {
    const char* name;
    std::string args;  // FRAMES and OUT are replaced
    int status;
    const char* expected;
};

class QeltoolFailureTest : public QeltoolTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(QeltoolFailureTest, IsRefusedAndWritesNothing) {
    std::vector<Bytes> frames;
    std::string files = frameFiles(0, frames);
    // A copy of the second frame cut to half its length, written as its own file for the BAD
    // placeholder.
    Bytes truncated = frames[1];
    truncated.resize(truncated.size() / 2);
    const fs::path bad = write("truncated", truncated);
    // A 100-byte file for CURVE, where a luma curve must be 256 bytes.
    write("curve100", Bytes(100, 1));
    std::string args = GetParam().args;
    // Replaces only the first occurrence of a key, and leaves args unchanged when the key is
    // absent.
    auto replace = [&](const std::string& key, const std::string& value) {
        if (auto at = args.find(key); at != std::string::npos) args.replace(at, key.size(), value);
    };
    replace("FRAMES", files);
    replace("BAD", "'" + bad.string() + "'");
    replace("CURVE", "'" + (m_dir / "curve100").string() + "'");
    const fs::path out = m_dir / "out.raw";
    replace("OUT", "'" + out.string() + "'");
    const auto r = run(args);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_NE(r.err.find(GetParam().expected), std::string::npos) << r.err;
    // Whatever the refusal, the output path must not exist afterwards.
    EXPECT_FALSE(fs::exists(out));
}

// Exit status 2 marks command-line errors (a missing option, a bad number) and 1 marks refused
// input. In truncatedFrame the bad file comes fifth, after the four good frames, hence "frame 5
// '". In overlappingMasks, 0x7C00 and 0x07E0 share bit 0x0400.
INSTANTIATE_TEST_SUITE_P(
    Raw, QeltoolFailureTest,
    ::testing::Values(
        FailureCase{"truncatedFrame", "raw --width 32 --height 14 --version 0 --mode 2 FRAMES BAD --out OUT", 1,
                    "frame 5 '"},
        FailureCase{"missingWidth", "raw --height 14 --version 0 --mode 2 FRAMES --out OUT", 2,
                    "option --width is required"},
        FailureCase{"badMode", "raw --width 32 --height 14 --version 0 --mode 6 FRAMES --out OUT", 1,
                    "mode 6 is outside 2..5"},
        FailureCase{"badVersion", "raw --width 32 --height 14 --version 7 --mode 2 FRAMES --out OUT", 1,
                    "version 7 is above 4"},
        FailureCase{"curveSize", "raw --width 32 --height 14 --version 0 --mode 5 --table CURVE FRAMES --out OUT",
                    1, "luma curve must be 256 bytes, not 100"},
        FailureCase{"mode3WithoutTable", "raw --width 32 --height 14 --version 0 --mode 3 FRAMES --out OUT", 1,
                    "mode 3 needs a packed lookup table"},
        FailureCase{"overlappingMasks",
                    "raw --width 32 --height 14 --version 0 --mode 2 --masks 0x7C00,0x07E0,0x1F FRAMES --out OUT", 1,
                    "colour masks overlap"},
        FailureCase{"wrongDimensions", "raw --width 30 --height 14 --version 0 --mode 2 FRAMES --out OUT", 1,
                    "width 30 is not a multiple of 4"},
        FailureCase{"missingFrameFile", "raw --width 32 --height 14 --version 0 --mode 2 nosuchframe --out OUT", 1,
                    "nosuchframe"},
        FailureCase{"badNumber", "raw --width 3x2 --height 14 --version 0 --mode 2 FRAMES --out OUT", 2,
                    "'3x2' is not an unsigned 32-bit number"}),
    [](const auto& p) { return std::string(p.param.name); });

// Cutting only 3 bytes off the first frame must be reported as a refusal that mentions the frame
// end.
TEST_F(QeltoolTest, TruncatedFrameMessageSaysWhy) {
    std::vector<Bytes> frames;
    frameFiles(0, frames);
    Bytes truncated = frames[0];
    truncated.resize(truncated.size() - 3);
    const auto r = run("raw --width 32 --height 14 --version 0 --mode 2 '" + write("t", truncated).string() +
                       "' --out '" + (m_dir / "o").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is refused: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("frame end"), std::string::npos) << r.err;
}

TEST_F(QeltoolTest, DemoReportsEveryModeAndWritesTheLastFrame) {
    const auto r = run("demo --frames 6 --width 48 --height 20 --out '" + (m_dir / "pics").string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* mode : {"mode 2 (16-bit)", "mode 3 (8-bit)", "mode 4 (24-bit)", "mode 5 (32-bit)"})
        EXPECT_NE(r.out.find(mode), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("6 frames of 48 x 20"), std::string::npos) << r.out;
    const std::string ppm = readText(m_dir / "pics" / "last_frame.ppm");
    const std::string header = "P6\n48 20\n255\n";
    // The 13-byte binary PPM header is followed by 48 x 20 x 3 = 2880 pixel bytes, 2893 bytes in
    // all.
    ASSERT_EQ(ppm.size(), header.size() + 48 * 20 * 3);
    EXPECT_EQ(ppm.substr(0, header.size()), header);
    // Same sequence, same pixels: the checksums repeat whatever the speed.
    const auto again = run("demo --frames 6 --width 48 --height 20");
    ASSERT_EQ(again.status, 0) << again.err;
    // The second run has no --out and must still print the same checksums. Exactly four are
    // expected, as many as the mode lines checked above.
    EXPECT_EQ(checksums(again.out), checksums(r.out));
    EXPECT_EQ(checksums(r.out).size(), 4u);
}

TEST_F(QeltoolTest, UnknownCommandShowsUsage) {
    // Usage errors exit with 2, and the message must include the usage text as well as the unknown
    // word.
    const auto r = run("frobnicate");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("unknown command 'frobnicate'"), std::string::npos);
    EXPECT_NE(r.err.find("qeltool raw --width W"), std::string::npos);
}

}  // namespace

}  // namespace kelvra::tools::qeltool
