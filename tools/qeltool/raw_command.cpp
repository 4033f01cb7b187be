// qeltool raw: decodes raw frame files in order through the module and
// appends each frame's drawn pixels (top-down, default pitch, no draw
// flags) to one output file, written only when every frame succeeded.
#include <string>
#include <vector>

#include "common/base/file_io.h"
#include "common/cli/arguments.h"
#include "tools/qeltool/commands.h"
#include "tools/qeltool/decoder_session.h"
#include "tools/qeltool/output_options.h"

namespace kelvra::tools::qeltool {

namespace {

// Subcommand name passed to every fail call.
constexpr const char* kName = "raw";

kelvra::Result<SessionSettings> readSettings(const kelvra::cli::Arguments& a) {
    SessionSettings s;
    // Width, height and version are all required. Each pair ties an option name to the field it
    // fills, and the first missing or bad value ends the read.
    for (auto [name, field] : {std::pair{"--width", &s.width}, {"--height", &s.height}, {"--version", &s.version}}) {
        auto v = a.requiredNumber(name);
        if (!v) return v.error();
        *field = *v;
    }
    // --flags is optional and defaults to 0.
    auto flags = a.number("--flags", 0);
    if (!flags) return flags.error();
    s.flags = *flags;
    // Passing 0 as the default mode makes --mode required for raw.
    if (auto options = readOutputOptions(a, 0, s); !options) return options.error();
    if (a.has("--table")) {
        auto path = a.text("--table");
        // The table file is read whole into the settings. A read failure is reported with the
        // option name in front.
        auto table = kelvra::readWholeFile(*path);
        if (!table) return kelvra::makeError("--table: " + table.error().message);
        s.table = std::move(*table);
    }
    return s;
}

}  // namespace

int runRaw(const std::vector<std::string>& args) {
    // The first list names options that take a value, and the second names switches. Argument
    // errors exit with code 2.
    auto parsed = kelvra::cli::Arguments::parse(args,
                                   {"--width", "--height", "--version", "--mode", "--flags", "--saturation",
                                    "--masks", "--table", "--out"},
                                   {"--quick"});
    if (!parsed) return fail(kName, parsed.error().message, 2);
    const kelvra::cli::Arguments& a = *parsed;
    auto out = a.text("--out");
    if (!out) return fail(kName, out.error().message, 2);
    // Frame files are the positional arguments, decoded in the order given.
    if (a.positional().empty()) return fail(kName, "no frame files given", 2);
    auto settings = readSettings(a);
    if (!settings) return fail(kName, settings.error().message, 2);

    auto session = DecoderSession::create(std::move(*settings));
    // Failures from here on use fail's default exit code rather than the usage code 2.
    if (!session) return fail(kName, session.error().message);

    // pixels is reused as the draw buffer for every frame, while output collects all frames back
    // to back.
    std::vector<std::uint8_t> output, pixels;
    const bool quick = a.has("--quick");
    for (std::size_t i = 0; i < a.positional().size(); ++i) {
        const std::string& path = a.positional()[i];
        auto frame = kelvra::readWholeFile(path);
        if (!frame) return fail(kName, frame.error().message);
        // Frame numbers in messages count from 1, e.g. the third file is reported as frame 3.
        if (auto decoded = (*session)->decode(*frame, quick); !decoded)
            return fail(kName, "frame " + std::to_string(i + 1) + " '" + path + "' is refused: " +
                                   decoded.error().message);
        if (auto drawn = (*session)->draw(pixels); !drawn) return fail(kName, drawn.error().message);
        // Only the first frameBytes() bytes of the draw buffer are appended for each frame.
        output.insert(output.end(), pixels.begin(), pixels.begin() + std::ptrdiff_t((*session)->frameBytes()));
    }
    // Every earlier failure returns before this point, so nothing is written unless all frames
    // decoded and drew.
    if (auto written = kelvra::writeFileAtomically(*out, output); !written)
        return fail(kName, written.error().message);
    return 0;
}

}  // namespace kelvra::tools::qeltool
