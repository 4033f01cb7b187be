// qeltool demo: encodes a generated sample sequence (intra and delta frames,
// chroma in full and block mode), decodes and draws it in every output mode
// through the loaded module, and reports sizes, per-mode checksums and speed.
// With --out, the last frame is written as a PPM picture.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/base/file_io.h"
#include "common/cli/arguments.h"
#include "common/lz/lz.h"
#include "qeldrv32/encode/demo_pattern.h"
#include "qellib/qel_decompressor.h"
#include "tools/qeltool/commands.h"
#include "tools/qeltool/decoder_session.h"

namespace kelvra::tools::qeltool {

namespace {

constexpr const char* kName = "demo";
// The encoder writes version 4 frames, and every session in runMode is created with the same
// version.
constexpr std::uint32_t kVersion = 4;

// Encoded frames, their total size in bytes, and how many of them are intra frames.
struct Sequence {
    std::vector<std::vector<std::uint8_t>> frames;
    std::size_t bytes = 0;
    unsigned intra = 0;
};

kelvra::Result<Sequence> encodeSequence(std::uint32_t w, std::uint32_t h, unsigned count) {
    qeldrv32::encode::FrameEncoder encoder(w, h, kVersion);
    if (auto ok = encoder.ok(); !ok) return ok.error();
    Sequence seq;
    for (unsigned i = 0; i < count; ++i) {
        const auto options = qeldrv32::encode::demoFrameOptions(i);
        auto frame = encoder.encode(qeldrv32::encode::demoPicture(w, h, i), options);
        if (!frame) return frame.error();
        seq.bytes += frame->size();
        // intra is a bool, so each frame adds 0 or 1 to the count.
        seq.intra += options.intra;
        seq.frames.push_back(std::move(*frame));
    }
    return seq;
}

// A 6 x 6 x 6 colour cube palette index for every lookup-table index.
std::vector<std::uint8_t> packedCubeTable() {
    std::vector<std::uint8_t> table(65536);
    for (unsigned i = 0; i < table.size(); ++i) {
        // The low six bits give luma 0..252 in steps of 4. Bits 6-10 and 11-15 give two
        // differences from -128 to 120 in steps of 8.
        const int y = 4 * int(i & 63), dr = 8 * int((i >> 11) & 31) - 128, db = 8 * int((i >> 6) & 31) - 128;
        // Clamps to 0..255, then maps onto 0..5: 42 gives 0, 43 gives 1, 255 gives 5.
        auto six = [](int v) { return std::clamp(v, 0, 255) * 6 / 256; };
        // The cube index r*36+g*6+b lies in 0..215. For i=0: y=0 and dr=db=-128, so r=six(-128)=0,
        // g=six(0+64+25)=six(89)=2 and b=0, giving index 12.
        table[i] = static_cast<std::uint8_t>(six(y + dr) * 36 + six(y - dr / 2 - db / 5) * 6 + six(y + db));
    }
    // The table is LZ-packed because a mode 3 session takes a packed table, which checkTable
    // validates.
    return kelvra::lz::pack(table);
}

// 64-bit FNV-1a step with the FNV prime. h is passed in, so one checksum runs across all frames of
// a mode.
std::uint64_t fnv1a(const std::uint8_t* data, std::size_t size, std::uint64_t h) {
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001B3ull;
    return h;
}

struct ModeRun {
    // Starts at the 64-bit FNV-1a offset basis.
    std::uint64_t checksum = 0xCBF29CE484222325ull;
    double seconds = 0;
    std::vector<std::uint8_t> lastPixels;
};

kelvra::Result<ModeRun> runMode(const Sequence& seq, std::uint32_t w,
                                std::uint32_t h, std::uint32_t mode) {
    SessionSettings s;
    s.width = w;
    s.height = h;
    s.version = kVersion;
    s.mode = mode;
    defaultMasks(s);
    if (mode == 3) s.table = packedCubeTable();
    auto session = DecoderSession::create(std::move(s));
    if (!session) return session.error();
    ModeRun run;
    std::vector<std::uint8_t> pixels;
    // Each mode decodes its own copy because version 4 decoding converts the frame's tables in
    // place; reusing the frames would feed changed bytes to later modes.
    std::vector<std::vector<std::uint8_t>> copies = seq.frames;  // version 4 converts tables in place
    for (auto& frame : copies) {
        // Only decode and draw are timed; the checksum is not.
        const auto start = std::chrono::steady_clock::now();
        if (auto decoded = (*session)->decode(frame, false); !decoded) return decoded.error();
        if (auto drawn = (*session)->draw(pixels); !drawn) return drawn.error();
        run.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Only frameBytes bytes are hashed, because the draw buffer may be larger.
        run.checksum = fnv1a(pixels.data(), (*session)->frameBytes(), run.checksum);
    }
    // Keeps the last frame's pixels, cut to exactly one frame.
    run.lastPixels.assign(pixels.begin(), pixels.begin() + std::ptrdiff_t((*session)->frameBytes()));
    return run;
}

// Expects 4-byte pixels as drawn in mode 5 with the default masks. Read little-endian, their bytes
// are blue, green, red and a fourth byte, which is dropped while the rest are reordered to RGB.
kelvra::Status writePpm(const std::filesystem::path& path, const std::vector<std::uint8_t>& argb, std::uint32_t w,
                        std::uint32_t h) {
    const std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    std::vector<std::uint8_t> out(header.begin(), header.end());
    out.reserve(out.size() + std::size_t(w) * h * 3);
    // i+3 < size keeps only whole 4-byte pixels; a trailing partial pixel is ignored.
    for (std::size_t i = 0; i + 3 < argb.size(); i += 4) {
        out.push_back(argb[i + 2]);
        out.push_back(argb[i + 1]);
        out.push_back(argb[i]);
    }
    return kelvra::writeFileAtomically(path, out);
}

}  // namespace

int runDemo(const std::vector<std::string>& args) {
    auto parsed = kelvra::cli::Arguments::parse(args, {"--frames", "--width", "--height", "--out"}, {});
    if (!parsed) return fail(kName, parsed.error().message, 2);
    if (!parsed->positional().empty()) return fail(kName, "unexpected argument '" + parsed->positional()[0] + "'", 2);
    // Defaults are 30 frames of 320 x 240.
    auto frames = parsed->number("--frames", 30);
    auto w = parsed->number("--width", 320);
    auto h = parsed->number("--height", 240);
    // The first unreadable number among the three is reported, as a usage error.
    for (auto* v : {&frames, &w, &h})
        if (!*v) return fail(kName, v->error().message, 2);
    if (*frames == 0 || *frames > 100000) return fail(kName, "--frames must be 1 to 100000", 2);
    if (auto dims = qeldrv32::validate::validateDimensions(*w, *h); !dims) return fail(kName, dims.error().message, 2);

    auto seq = encodeSequence(*w, *h, *frames);
    if (!seq) return fail(kName, seq.error().message);
    // A module that cannot be loaded is reported before any result line is printed.
    if (auto module = qellib::decompressorModule(); !module) return fail(kName, module.error().message);

    std::printf("qeltool demo: %u frames of %u x %u, version %u: %u intra, %u delta, %zu bytes (%zu a frame)\n",
                *frames, *w, *h, kVersion, seq->intra, *frames - seq->intra, seq->bytes, seq->bytes / *frames);
    // Indexed by mode number; entries 0 and 1 are never used.
    static constexpr const char* kModeNames[] = {"", "", "16-bit", "8-bit", "24-bit", "32-bit"};
    std::vector<std::uint8_t> last32;
    // Modes 2 to 5 each get a fresh session, and the first failing mode stops the command.
    for (std::uint32_t mode = 2; mode <= 5; ++mode) {
        auto run = runMode(*seq, *w, *h, mode);
        if (!run) return fail(kName, "mode " + std::to_string(mode) + ": " + run.error().message);
        std::printf("  mode %u (%s): checksum %016llx, %.1f frames/s decoded and drawn\n", mode, kModeNames[mode],
                    static_cast<unsigned long long>(run->checksum),
                    run->seconds > 0 ? *frames / run->seconds : 0.0);
        // Only the mode 5 pixels are kept, since writePpm reads 4-byte pixels.
        if (mode == 5) last32 = std::move(run->lastPixels);
    }
    if (parsed->has("--out")) {
        const std::filesystem::path dir = *parsed->text("--out");
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) return fail(kName, "cannot create '" + dir.string() + "': " + ec.message());
        const auto path = dir / "last_frame.ppm";
        if (auto written = writePpm(path, last32, *w, *h); !written) return fail(kName, written.error().message);
        std::printf("  last frame written to %s\n", path.string().c_str());
    }
    return 0;
}

}  // namespace kelvra::tools::qeltool
