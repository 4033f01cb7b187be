// Movies written by qelenc as another program's AVI reader sees them: ffprobe
// must open them without a complaint and find a QELV video stream of the
// right size and frame count and the PCM sound stream. Skipped where ffprobe
// is not installed (bench/setup_bench.sh installs it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "qellib/wave_file.h"
#include "tests/support/command_output.h"

namespace kelvra::tools::qelenc {

namespace {

namespace fs = std::filesystem;

// Same temporary folder helper as the encoder test, with its own name prefix.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        m_path = fs::temp_directory_path() / ("qelenc-ffprobe-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    fs::path m_path;
};

void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Reads the whole file as text.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using test::CommandRun;

CommandRun run(const std::string& command) { return test::runCommand(command); }

// Asks the shell where ffprobe is, through `command -v`, and strips the trailing line ending. An
// empty result means ffprobe was not found.
std::string ffprobePath() {
    std::string path = run("command -v ffprobe 2>/dev/null").output;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    return path;
}

using Section = std::map<std::string, std::string>;

// ffprobe's default writer: [STREAM] ... [/STREAM] and [FORMAT] ...
// [/FORMAT] sections of key=value lines.
std::vector<std::pair<std::string, Section>> parseSections(const std::string& text) {
    std::vector<std::pair<std::string, Section>> sections;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            if (line[1] != '/') sections.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        const auto eq = line.find('=');
        if (eq != std::string::npos && !sections.empty())
            sections.back().second[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return sections;
}

struct MovieCase {
    const char* name;
    std::uint32_t width, height, frames;
    const char* version;
    std::uint32_t sampleRate;
    std::uint16_t channels, bits;
    const char* pcmCodec;
};

class FfprobeCheck : public ::testing::TestWithParam<MovieCase> {};

// The raw frames follow the same soft moving pattern as the encoder CLI test: three bytes, red
// then green then blue, per pixel.
TEST_P(FfprobeCheck, OpensAsAviWithQelVideoAndPcmSound) {
    const std::string ffprobe = ffprobePath();
    if (ffprobe.empty()) GTEST_SKIP() << "ffprobe is not installed (bench/setup_bench.sh installs it)";
    const MovieCase& c = GetParam();
    TempDir dir;

    std::vector<std::uint8_t> raw;
    for (std::uint32_t n = 0; n < c.frames; ++n)
        for (std::uint32_t y = 0; y < c.height; ++y)
            for (std::uint32_t x = 0; x < c.width; ++x) {
                raw.push_back(std::uint8_t(110 + 60 * std::sin((x + 3.0 * n) / 9.0)));
                raw.push_back(std::uint8_t(120 + 50 * std::sin((y + 2.0 * n) / 7.0)));
                raw.push_back(std::uint8_t(100 + 40 * std::cos((x + y) / 11.0)));
            }
    writeBytes(dir / "in.rgb", raw);
    // One second of sound in bytes: 8000*1*16/8 = 16000 for Mono16 and 11025*2*8/8 = 22050 for
    // Stereo8Version0.
    std::vector<std::uint8_t> samples(std::size_t(c.sampleRate) * c.channels * c.bits / 8);  // one second
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::uint8_t(i * 7);
    writeBytes(dir / "sound.wav", qellib::buildWave(qellib::pcmFormat(c.sampleRate, c.channels, c.bits), samples));

    const fs::path movie = dir / "movie.avi";
    // The movie is cut at --branch 3, so each case writes more than one branch, and the sound
    // comes from the one-second WAV file.
    const CommandRun encoded = run(std::string(QELENC_PATH) + " --raw " + std::to_string(c.width) + "x" +
                            std::to_string(c.height) + " -o " + movie.string() + " --fps 12 --version " + c.version +
                            " --wav " + (dir / "sound.wav").string() + " --branch 3 --quiet < " +
                            (dir / "in.rgb").string() + " 2>&1");
    ASSERT_EQ(encoded.status, 0) << encoded.output;

    const fs::path complaints = dir / "ffprobe.err";
    // With -v error, ffprobe writes only errors to standard error. That goes to a file that must
    // stay empty, while the requested fields come on standard output.
    const CommandRun probed = run(ffprobe + " -v error -show_entries " +
                           "format=format_name,nb_streams:stream=codec_type,codec_tag_string,codec_name,width,height,"
                           "nb_frames,sample_rate,channels " +
                           movie.string() + " 2>" + complaints.string());
    ASSERT_EQ(probed.status, 0) << probed.output << readText(complaints);
    EXPECT_EQ(readText(complaints), "");

    Section video, audio, format;
    // Any stream whose codec_type is not "video" is taken as the audio stream, and a later stream
    // of the same kind replaces an earlier one.
    for (const auto& [kind, fields] : parseSections(probed.output)) {
        if (kind == "FORMAT") format = fields;
        if (kind == "STREAM" && fields.count("codec_type")) {
            (fields.at("codec_type") == "video" ? video : audio) = fields;
        }
    }
    EXPECT_EQ(format["format_name"], "avi");
    EXPECT_EQ(format["nb_streams"], "2");
    EXPECT_EQ(video["codec_type"], "video") << probed.output;
    EXPECT_EQ(video["codec_tag_string"], "QELV");
    EXPECT_EQ(video["width"], std::to_string(c.width));
    EXPECT_EQ(video["height"], std::to_string(c.height));
    EXPECT_EQ(video["nb_frames"], std::to_string(c.frames));
    EXPECT_EQ(audio["codec_type"], "audio") << probed.output;
    EXPECT_EQ(audio["codec_name"], c.pcmCodec);
    EXPECT_EQ(audio["sample_rate"], std::to_string(c.sampleRate));
    EXPECT_EQ(audio["channels"], std::to_string(c.channels));
}

// The cases differ in frame size, version, channels and sample width. 8-bit PCM must show as
// pcm_u8 and 16-bit as pcm_s16le. The name field becomes the test name.
INSTANTIATE_TEST_SUITE_P(Movies, FfprobeCheck,
                         ::testing::Values(MovieCase{"Mono16", 64, 48, 12, "4", 8000, 1, 16, "pcm_s16le"},
                                           MovieCase{"Stereo8Version0", 96, 36, 7, "0", 11025, 2, 8, "pcm_u8"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

}  // namespace kelvra::tools::qelenc
