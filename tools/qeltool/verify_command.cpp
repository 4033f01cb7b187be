// qeltool verify: checks a Qel movie the way a player would before decoding
// it: the file's layout, every palette's packed table, and every frame
// against the frame validator. Reports every bad frame (frame numbers from
// 0, as branch starts count them) and exits 1 when there is any.
#include <cstdio>
#include <string>

#include "qeldrv32/validate/frame_validator.h"
#include "common/cli/arguments.h"
#include "tools/qeltool/commands.h"
#include "tools/qeltool/movie_file.h"

namespace kelvra::tools::qeltool {

namespace {

constexpr const char* kName = "verify";

unsigned reportBadTables(const qellib::QelAviInfo& info) {
    unsigned bad = 0;
    for (std::size_t p = 0; p < info.lookups.size(); ++p) {
        if (auto ok = qeldrv32::validate::validatePackedTable(info.lookups[p].data(), info.lookups[p].size()); !ok) {
            std::fprintf(stderr, "qeltool verify: palette %zu: %s\n", p, ok.error().message.c_str());
            ++bad;
        }
    }
    return bad;
}

unsigned reportBadFrames(const MovieFile& movie) {
    const auto& info = movie.info;
    // Full colour is the strictest reading: the chroma block is checked too.
    qeldrv32::validate::FrameValidator validator(qeldrv32::validate::FrameParams::forState(info.width, info.height, info.version, 0));
    unsigned bad = 0;
    for (std::uint32_t f = 0; f < info.frameCount(); ++f) {
        const auto frame = movie.frame(f);
        if (auto ok = validator.check(frame.data(), frame.size()); !ok) {
            std::fprintf(stderr, "qeltool verify: frame %u: %s\n", f, ok.error().message.c_str());
            ++bad;
        }
    }
    return bad;
}

}  // namespace

int runVerify(const std::vector<std::string>& args) {
    auto parsed = kelvra::cli::Arguments::parse(args, {}, {});
    if (!parsed) return fail(kName, parsed.error().message, 2);
    if (parsed->positional().size() != 1) return fail(kName, "give exactly one movie file", 2);
    auto movie = loadMovie(parsed->positional()[0]);
    if (!movie) return fail(kName, movie.error().message);
    const unsigned badTables = reportBadTables(movie->info);
    const unsigned badFrames = reportBadFrames(*movie);
    if (badTables || badFrames) {
        std::fprintf(stderr, "qeltool verify: %u of %u frames and %u of %zu packed tables are malformed\n", badFrames,
                     movie->info.frameCount(), badTables, movie->info.lookups.size());
        return 1;
    }
    std::printf("qeltool verify: %u frames and %zu packed tables are valid\n", movie->info.frameCount(),
                movie->info.lookups.size());
    return 0;
}

}  // namespace kelvra::tools::qeltool
