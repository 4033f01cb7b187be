// qeltool decode: decodes every frame of a Qel movie through the module in a
// chosen output mode and writes either one PNG picture a frame (--out DIR)
// or, with --raw OUT, the drawn pixels frame after frame exactly as `raw`
// writes them. In mode 3 each frame is drawn through the movie's own packed
// lookup table of that frame's palette number.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/base/file_io.h"
#include "common/cli/arguments.h"
#include "common/image/png.h"
#include "qeldrv32/validate/frame_validator.h"
#include "tools/qeltool/commands.h"
#include "tools/qeltool/decoder_session.h"
#include "tools/qeltool/drawn_pixels.h"
#include "tools/qeltool/movie_file.h"
#include "tools/qeltool/output_options.h"

namespace kelvra::tools::qeltool {

namespace {

namespace fs = std::filesystem;

// Prefix of every message this subcommand prints through fail, as in "qeltool decode: ...".
constexpr const char* kName = "decode";
// Output mode used when --mode is not given; readOutputOptions receives it as the default.
constexpr std::uint32_t kDefaultMode = 5;
// Bytes of a palette passed to the indexed PNG encoder: 768 is 256 entries of three bytes, and a
// longer stored palette is cut to its first 768 bytes.
constexpr std::size_t kPaletteRgbBytes = 768;

// Where the pictures go: one PNG a frame, or one raw file written under a
// temporary name and renamed over OUT only when every frame succeeded.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // decodeMovie calls put once a frame, in frame order, with the frame number and the palette
    // number that frame uses; finish is called once after the last frame. A failure from either
    // stops decoding.
    virtual kelvra::Status put(std::uint32_t frame, std::span<const std::uint8_t> pixels, std::uint8_t palette) = 0;
    virtual kelvra::Status finish() = 0;
};

// Writes the drawn frames back to back with nothing between them; put ignores the frame number and
// the palette.
class RawSink : public FrameSink {
public:
    // The partial name is OUT with ".partial" added, so "movie.raw" is first written as
    // "movie.raw.partial".
    explicit RawSink(fs::path path) : m_path(std::move(path)), m_partial(m_path.string() + ".partial") {}
    // Unless finish succeeded, the partial file is closed and deleted, so an early error return
    // from decodeMovie or a failed rename leaves OUT as it was. A failed removal is ignored
    // through the error_code.
    ~RawSink() override {
        if (!m_done) {
            m_file.close();
            std::error_code ec;
            fs::remove(m_partial, ec);
        }
    }
    // Must run before the first put; trunc discards any partial file already at that name.
    kelvra::Status open() {
        m_file.open(m_partial, std::ios::binary | std::ios::trunc);
        if (!m_file) return kelvra::makeError("cannot write '" + m_partial.string() + "'");
        return kelvra::success();
    }
    kelvra::Status put(std::uint32_t, std::span<const std::uint8_t> pixels, std::uint8_t) override {
        m_file.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
        // A failed write sets the stream's error state, which this check reads right after the
        // write.
        if (!m_file) return kelvra::makeError("cannot write '" + m_partial.string() + "'");
        return kelvra::success();
    }
    kelvra::Status finish() override {
        // close flushes buffered bytes and sets the failbit if that fails, so the check after it
        // also catches errors from the last writes.
        m_file.close();
        if (!m_file) return kelvra::makeError("cannot write '" + m_partial.string() + "'");
        std::error_code ec;
        // OUT is replaced only after the complete file is closed. m_done is set only after the
        // rename succeeds, so on any earlier failure the destructor still removes the partial
        // file.
        fs::rename(m_partial, m_path, ec);
        if (ec) return kelvra::makeError("cannot rename to '" + m_path.string() + "': " + ec.message());
        m_done = true;
        return kelvra::success();
    }

private:
    fs::path m_path;
    fs::path m_partial;
    std::ofstream m_file;
    bool m_done = false;
};

// Holds references to the session's settings and the movie info, so both must outlive the sink;
// runDecode creates it inside the scope that owns both.
class PngSink : public FrameSink {
public:
    PngSink(fs::path dir, const SessionSettings& settings, const qellib::QelAviInfo& info)
        : m_dir(std::move(dir)), m_settings(settings), m_info(info) {}
    kelvra::Status open() {
        std::error_code ec;
        // create_directories reports no error when the directory already exists, so an existing
        // DIR is reused.
        fs::create_directories(m_dir, ec);
        if (ec) return kelvra::makeError("cannot create '" + m_dir.string() + "': " + ec.message());
        return kelvra::success();
    }
    kelvra::Status put(std::uint32_t frame, std::span<const std::uint8_t> pixels, std::uint8_t palette) override {
        const std::uint32_t w = m_settings.width, h = m_settings.height;
        // Built in a lambda so the palette is looked up only in mode 3, by the palette number of
        // the frame being written.
        auto paletteRgb = [&] { return std::span<const std::uint8_t>(m_info.palettes[palette]).first(kPaletteRgbBytes); };
        // Mode 3 draws one palette index a byte, which goes straight into an indexed PNG. Other
        // modes are first unpacked into 8-bit RGB with the session's masks at bytesPerPixel of the
        // mode (2, 3 or 4).
        auto png = m_settings.mode == 3
                       ? kelvra::image::encodeIndexedPng(w, h, pixels, paletteRgb())
                       : kelvra::image::encodeRgbPng(w, h,
                                                     pixelsToRgb(pixels, std::size_t(w) * h,
                                                                 bytesPerPixel(m_settings.mode),
                                                                 {m_settings.redMask, m_settings.greenMask,
                                                                  m_settings.blueMask}));
        if (!png) return png.error();
        char name[32];
        // The frame number is zero-padded to five digits, so frame 7 becomes "frame00007.png" and
        // names sort in frame order up to frame 99999.
        std::snprintf(name, sizeof name, "frame%05u.png", frame);
        // Each picture is written atomically on its own, so pictures written before a later
        // failure stay in DIR.
        return kelvra::writeFileAtomically(m_dir / name, *png);
    }
    // Nothing is left to do, because each put already wrote a whole file.
    kelvra::Status finish() override { return kelvra::success(); }

private:
    fs::path m_dir;
    const SessionSettings& m_settings;
    const qellib::QelAviInfo& m_info;
};

// Size and version come from the movie, not the command line; mode, masks and the other output
// options come from the arguments.
kelvra::Result<SessionSettings> readSettings(const kelvra::cli::Arguments& args, const qellib::QelAviInfo& info) {
    SessionSettings s;
    s.width = info.width;
    s.height = info.height;
    s.version = info.version;
    // Reads the output options from the command line into s, with mode 5 when none is given.
    if (auto options = readOutputOptions(args, kDefaultMode, s); !options) return options.error();
    if (s.mode == 3) {
        if (info.palettes.empty()) return kelvra::makeError("mode 3 needs the movie's palettes, and it has none");
        // Every palette's packed table is validated here, before the session exists. The error
        // names the palette, and the setTable calls in decodeMovie then only receive tables that
        // passed this check.
        for (std::size_t p = 0; p < info.lookups.size(); ++p) {
            if (auto ok = qeldrv32::validate::validatePackedTable(info.lookups[p].data(), info.lookups[p].size()); !ok)
                return kelvra::makeError("palette " + std::to_string(p) + ": " + ok.error().message);
        }
        // The session starts with the table of the first frame's palette, or palette 0 when there
        // are no frame palettes, so decodeMovie only needs to switch tables when the palette
        // changes.
        s.table = info.lookups[info.framePalettes.empty() ? 0 : info.framePalettes[0]];
    }
    return s;
}

// Decodes every frame in order and hands its drawn pixels to the sink.
kelvra::Status decodeMovie(const MovieFile& movie, DecoderSession& session, bool quick, FrameSink& sink) {
    const auto& info = movie.info;
    const auto& s = session.settings();
    std::vector<std::uint8_t> frame, pixels;
    // Starts as the palette whose table readSettings gave the session, so the first frame needs no
    // setTable call.
    std::uint8_t tablePalette = info.framePalettes.empty() ? 0 : info.framePalettes[0];
    for (std::uint32_t i = 0; i < info.frameCount(); ++i) {
        const std::uint8_t palette = info.framePalettes[i];
        // The table is rebuilt only when the palette differs from the loaded one. Palettes 0, 0,
        // 1, 1, 0 cause two setTable calls, at frames 2 and 4.
        if (s.mode == 3 && palette != tablePalette) {
            if (auto set = session.setTable(info.lookups[palette].data()); !set)
                return kelvra::makeError("frame " + std::to_string(i) + ", palette " + std::to_string(palette) + ": " +
                                         set.error().message);
            tablePalette = palette;
        }
        const auto bytes = movie.frame(i);
        // The frame is copied into a reused buffer because decode may change the frame in place
        // (version 4), and the movie's bytes must stay as loaded.
        frame.assign(bytes.begin(), bytes.end());
        if (auto decoded = session.decode(frame, quick); !decoded)
            return kelvra::makeError("frame " + std::to_string(i) + " is refused: " + decoded.error().message);
        if (auto drawn = session.draw(pixels); !drawn) return drawn;
        // draw grows the buffer but never shrinks it, so the picture is cut to exactly frameBytes
        // bytes.
        const std::span<const std::uint8_t> picture(pixels.data(), session.frameBytes());
        if (auto put = sink.put(i, picture, palette); !put) return put;
    }
    // Reached only when every frame was decoded, drawn and stored; for the raw sink this is when
    // OUT is replaced.
    return sink.finish();
}

}  // namespace

int runDecode(const std::vector<std::string>& args) {
    // The five listed names each take a value; kQuickSwitch is a switch without one.
    auto parsed =
        kelvra::cli::Arguments::parse(args, {"--out", "--raw", "--mode", "--saturation", "--masks"}, {kQuickSwitch});
    if (!parsed) return fail(kName, parsed.error().message, 2);
    const kelvra::cli::Arguments& a = *parsed;
    if (a.positional().size() != 1) return fail(kName, "give exactly one movie file", 2);
    // Equal answers mean both or neither were given, and both cases are refused.
    if (a.has("--out") == a.has("--raw")) return fail(kName, "give exactly one of --out DIR and --raw OUT", 2);

    auto movie = loadMovie(a.positional()[0]);
    if (!movie) return fail(kName, movie.error().message);
    auto settings = readSettings(a, movie->info);
    // Bad settings, including a movie without palettes or a broken packed table in mode 3, exit
    // with usage status 2. Load and session failures exit with 1.
    if (!settings) return fail(kName, settings.error().message, 2);
    // The settings are moved into the session; from here on they are read through settings().
    auto session = DecoderSession::create(std::move(*settings));
    if (!session) return fail(kName, session.error().message);

    const bool quick = a.has(kQuickSwitch);
    kelvra::Status done = kelvra::success();
    std::string where;
    if (a.has("--raw")) {
        where = *a.text("--raw");
        RawSink sink(where);
        done = sink.open();
        // Each sink lives only inside its branch. A RawSink is therefore destroyed, deleting its
        // partial file on failure, before the message is printed. When open fails, no frame is
        // decoded.
        if (done) done = decodeMovie(*movie, **session, quick, sink);
    } else {
        where = *a.text("--out");
        PngSink sink(where, (*session)->settings(), movie->info);
        done = sink.open();
        if (done) done = decodeMovie(*movie, **session, quick, sink);
    }
    if (!done) return fail(kName, done.error().message);
    std::printf("qeltool decode: %u frames of %u x %u in mode %u written to %s\n", movie->info.frameCount(),
                movie->info.width, movie->info.height, (*session)->settings().mode, where.c_str());
    return 0;
}

}  // namespace kelvra::tools::qeltool
