// qelenc: makes a Qel AVI movie from a folder of BMP/PNG frames or from raw
// RGB frames on standard input, with optional WAV sound, branches and 8-bit
// palettes. Prints a progress bar on a terminal and the PSNR of the result.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <algorithm>
#include <string>

#include "common/base/file_io.h"
#include "common/cli/arguments.h"
#include "common/cli/tool_messages.h"
#include "qeldrv32/core/frame_format.h"
#include "qellib/avi_writer.h"
#include "qellib/wave_file.h"
#include "tools/qelenc/image_input.h"
#include "tools/qelenc/movie_encoder.h"
#include "tools/qelenc/palette_table.h"

namespace {

// Printed for -h or --help, and also with every argument error through usageError.
const char kUsage[] =
    "usage: qelenc (--input DIR | --raw WIDTHxHEIGHT) -o OUT.avi [options]\n"
    "  --input DIR        frames: the .bmp and .png files of DIR in name order\n"
    "  --raw WxH          frames: raw RGB (3 bytes a pixel) on standard input\n"
    "  --fps N[/D]        frame rate, N / D frames a second (default 15)\n"
    "  --wav FILE         sound (PCM WAV)\n"
    "  --branch FRAME     a branch starts here (repeat; branch 0 starts at 0)\n"
    "  --version V        stream version 0..4 (default 4)\n"
    "  --keyint N         a key frame at least every N frames (default 30)\n"
    "  --refine N         refinement streams on delta frames: 0, 1 or 2 (default 1)\n"
    "  --chroma MODE      auto, full or block (default auto)\n"
    "  --palette FILE     an 8-bit palette: 256 RGB triples, 768 bytes (repeat)\n"
    "  --palette-at F:P   frames from F on use palette P\n"
    "  --quiet            no progress bar\n";

// Filled by parseArguments. paletteFiles holds only the names; main reads the files later because
// converting a palette needs the final stream version.
struct Settings {
    std::string input, output, wav;
    std::uint32_t rawWidth = 0, rawHeight = 0;
    bool quiet = false;
    kelvra::tools::qelenc::EncoderOptions options;
    std::vector<std::string> paletteFiles;
};

// Two numbers around a separator, "320x240" or "15/2".
bool parsePair(const std::string& text, char separator, std::uint32_t& a, std::uint32_t& b) {
    // Splits at the first separator, so "15/2" gives 15 and 2; text without the separator, such as
    // "320" for --raw, fails.
    const auto at = text.find(separator);
    if (at == std::string::npos) return false;
    auto first = kelvra::cli::parseNumber(text.substr(0, at)), second = kelvra::cli::parseNumber(text.substr(at + 1));
    if (!first || !second) return false;
    a = *first;
    b = *second;
    return true;
}

// Writes out only on success; callers return an error on failure, so the old value is never used.
bool parseNumber(const std::string& text, std::uint32_t& out) {
    auto n = kelvra::cli::parseNumber(text);
    if (n) out = *n;
    return bool(n);
}

std::string parseArguments(int argc, char** argv, Settings& s) {
    // Three name lists: options that take a value, switches, and options that may repeat, which
    // are read with all().
    auto parsed = kelvra::cli::Arguments::parse(
        std::vector<std::string>(argv + 1, argv + argc),
        {"--input", "-o", "--output", "--raw", "--fps", "--wav", "--version", "--keyint", "--refine", "--chroma"},
        {"--quiet"}, {"--branch", "--palette", "--palette-at"});
    if (!parsed) return parsed.error().message;
    const kelvra::cli::Arguments& a = *parsed;
    if (!a.positional().empty()) return "unexpected word " + a.positional().front();
    // An absent option gives an empty string, which is how empty input, output and wav mean "not
    // given" below.
    auto text = [&a](const char* name) { return a.has(name) ? *a.text(name) : std::string(); };
    std::uint32_t n = 0, m = 0;
    s.quiet = a.has("--quiet");
    s.input = text("--input");
    // When both -o and --output are given, -o wins.
    s.output = a.has("-o") ? text("-o") : text("--output");
    s.wav = text("--wav");
    if (a.has("--raw") && !parsePair(text("--raw"), 'x', s.rawWidth, s.rawHeight)) return "--raw takes WIDTHxHEIGHT";
    // N/D is tried first, so "30000/1001" keeps both parts, and a plain "15" falls back to scale
    // 1. A zero rate or scale is not refused here; MovieEncoder::ok reports it.
    if (a.has("--fps")) {
        if (parsePair(text("--fps"), '/', n, m)) { s.options.rate = n; s.options.scale = m; }
        else if (parseNumber(text("--fps"), n)) { s.options.rate = n; s.options.scale = 1; }
        else return "--fps takes N or N/D";
    }
    for (const auto& value : a.all("--branch")) {
        if (!parseNumber(value, n)) return "--branch takes a frame number";
        // Frame 0 is skipped because EncoderOptions already starts branchStarts with 0; the list
        // is sorted and de-duplicated at the end, so two "--branch 30" give one branch at 30.
        if (n) s.options.branchStarts.push_back(n);
    }
    if (a.has("--version")) {
        if (!parseNumber(text("--version"), n) || !kelvra::qeldrv32::core::versionSupported(n))
            return "--version takes 0 to " + std::to_string(kelvra::qeldrv32::core::kMaxStreamVersion);
        s.options.version = n;
    }
    if (a.has("--keyint")) {
        if (!parseNumber(text("--keyint"), n) || n == 0) return "--keyint takes a positive number";
        s.options.keyInterval = n;
    }
    if (a.has("--refine")) {
        if (!parseNumber(text("--refine"), n) || n > 2) return "--refine takes 0, 1 or 2";
        s.options.refinementStreams = n;
    }
    if (a.has("--chroma")) {
        const std::string value = text("--chroma");
        if (value == "auto") s.options.chroma = kelvra::tools::qelenc::ChromaChoice::Auto;
        else if (value == "full") s.options.chroma = kelvra::tools::qelenc::ChromaChoice::Full;
        else if (value == "block") s.options.chroma = kelvra::tools::qelenc::ChromaChoice::Block;
        else return "--chroma takes auto, full or block";
    }
    s.paletteFiles = a.all("--palette");
    for (const auto& value : a.all("--palette-at")) {
        // Here a palette number only has to fit a byte; MovieEncoder::ok checks that it names one
        // of the loaded palettes.
        if (!parsePair(value, ':', n, m) || m > 255) return "--palette-at takes FRAME:PALETTE";
        s.options.paletteChanges.emplace_back(n, std::uint8_t(m));
    }
    if (s.output.empty()) return "no output file (-o)";
    // True when both are given or neither is. "--raw 0x240" leaves rawWidth at 0, so it counts as
    // not given.
    if (s.input.empty() == (s.rawWidth == 0)) return "give exactly one of --input and --raw";
    // Sorting after the loop keeps branch starts in frame order whatever order the options came
    // in; std::unique then drops the adjacent duplicates.
    std::sort(s.options.branchStarts.begin(), s.options.branchStarts.end());
    s.options.branchStarts.erase(std::unique(s.options.branchStarts.begin(), s.options.branchStarts.end()),
                                 s.options.branchStarts.end());
    return {};
}

// A 40-column bar on standard error, drawn only when standard error is a terminal and --quiet was
// not given; a total of 0 means the length is unknown and only the count is shown.
class Progress {
public:
    Progress(bool enabled, std::size_t total) : m_enabled(enabled && ::isatty(2)), m_total(total) {}
    void update(std::size_t done) {
        if (!m_enabled) return;
        constexpr int kWidth = 40;
        // done is clamped to total so the bar never overflows: total 90 and done 45 give 40 * 45 /
        // 90 = 20 marks.
        const int filled = m_total ? int(kWidth * std::min(done, m_total) / m_total) : kWidth;
        std::string bar(std::size_t(filled), '#');
        bar.resize(kWidth, ' ');
        // The carriage return redraws the same line on each update; end() adds the final newline.
        if (m_total) std::fprintf(stderr, "\r[%s] %zu/%zu frames", bar.c_str(), done, m_total);
        else std::fprintf(stderr, "\r%zu frames", done);
        std::fflush(stderr);
    }
    void end() {
        if (m_enabled) std::fputc('\n', stderr);
    }

private:
    bool m_enabled;
    std::size_t m_total;
};

int fail(const std::string& message) { return kelvra::cli::fail("qelenc", message); }

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    // Help is recognised only when it is the sole argument.
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (auto problem = parseArguments(argc, argv, settings); !problem.empty())
        return kelvra::cli::usageError("qelenc", problem, kUsage);
    // Palettes are added in command-line order, so palette number P in --palette-at is the P-th
    // --palette file.
    for (const auto& file : settings.paletteFiles) {
        auto bytes = kelvra::readWholeFile(file);
        if (!bytes) return fail(bytes.error().message);
        auto palette = kelvra::tools::qelenc::paletteFromRgb(*bytes, settings.options.version);
        if (!palette) return fail(file + ": " + palette.error().message);
        settings.options.palettes.push_back(*palette);
    }

    std::vector<std::filesystem::path> files;
    std::uint32_t width = settings.rawWidth, height = settings.rawHeight;
    std::optional<kelvra::tools::qelenc::RgbImage> first;
    // With --input, the first file is decoded here to learn the movie size and kept in `first`, so
    // the loop does not read it twice. listFrameFiles fails on an empty folder, so files[0]
    // exists.
    if (!settings.input.empty()) {
        auto listed = kelvra::tools::qelenc::listFrameFiles(settings.input);
        if (!listed) return fail(listed.error().message);
        files = std::move(*listed);
        auto image = kelvra::tools::qelenc::readImage(files[0]);
        if (!image) return fail(image.error().message);
        width = image->width;
        height = image->height;
        first = std::move(*image);
    }

    // The encoder is built once the size is known; ok() also checks the options, for example
    // palette numbers against the loaded palettes.
    kelvra::tools::qelenc::MovieEncoder encoder(width, height, settings.options);
    if (auto ok = encoder.ok(); !ok) return fail(ok.error().message);
    std::size_t total = files.size();
    if (files.empty()) {
        // Piped input has no known length; a redirected file has.
        struct stat info {};
        // Expected frame count from the file size: 230400 bytes of 320x240 frames give 1. A
        // trailing partial frame is dropped by the division, and readRawFrame reports it later.
        // For a pipe, total stays 0.
        if (::fstat(0, &info) == 0 && S_ISREG(info.st_mode)) total = std::size_t(info.st_size) / (std::size_t(width) * height * 3);
    }
    Progress progress(!settings.quiet, total);
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t f = 0;; ++f) {
        std::optional<kelvra::tools::qelenc::RgbImage> image;
        // Frame 0 comes from `first` when files were listed. Raw input has no `first`, so every
        // raw frame comes from readRawFrame until it reports a clean end.
        if (f == 0 && first) {
            image = std::move(first);
        } else if (!files.empty()) {
            if (f >= files.size()) break;
            auto read = kelvra::tools::qelenc::readImage(files[f]);
            if (!read) return fail(read.error().message);
            image = std::move(*read);
        } else {
            auto read = kelvra::tools::qelenc::readRawFrame(stdin, width, height);
            if (!read) return fail(read.error().message);
            if (!*read) break;
            image = std::move(**read);
        }
        auto added = encoder.addFrame(*image);
        if (!added) return fail(added.error().message);
        progress.update(f + 1);
    }
    progress.end();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Raw input can end before its first frame; this makes that an error instead of an empty
    // movie.
    if (encoder.frameCount() == 0) return fail("no frames");

    std::optional<QELWAVEFORMAT> format;
    std::vector<std::uint8_t> wavFile;
    std::span<const std::uint8_t> samples;
    if (!settings.wav.empty()) {
        auto bytes = kelvra::readWholeFile(settings.wav);
        if (!bytes) return fail(bytes.error().message);
        // wavFile keeps the bytes alive, because samples is a span into them that finish reads
        // below.
        wavFile = std::move(*bytes);
        auto wave = kelvra::qellib::readWave(wavFile);
        if (!wave) return fail(settings.wav + ": " + wave.error().message);
        format = wave->format;
        samples = std::span<const std::uint8_t>(wavFile).subspan(wave->dataOffset, wave->dataSize);
    }
    // Taken before finish, which moves the encoded frames out of the encoder and leaves
    // frameCount() at zero.
    const std::uint32_t frames = encoder.frameCount();
    const double psnr = encoder.psnr();
    auto content = encoder.finish(format, samples);
    if (!content) return fail(content.error().message);
    auto bytes = kelvra::qellib::buildQelAvi(*content);
    if (!bytes) return fail(bytes.error().message);
    if (auto ok = kelvra::writeFileAtomically(settings.output, *bytes); !ok) return fail(ok.error().message);
    // Frames per second of wall-clock encoding time, shown as 0 when no time was measured.
    std::printf("%s: %u frames of %u x %u, version %u, %zu branches, %zu bytes, %.1f frames/s\n",
                settings.output.c_str(), frames, width, height, settings.options.version,
                content->branchStarts.size(), bytes->size(), seconds > 0 ? frames / seconds : 0.0);
    std::printf("PSNR: %.2f dB\n", psnr);
    return 0;
}
