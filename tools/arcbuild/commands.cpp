// arcbuild's commands over the writer and the reader.
#include "tools/arcbuild/commands.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iomanip>

#include "common/base/file_io.h"
#include "common/cli/tool_messages.h"
#include "tools/arcbuild/archive_contents.h"
#include "tools/arcbuild/build_command.h"
#include "tools/arcbuild/names_member.h"
#include "tools/arcbuild/progress.h"

namespace kelvra::tools::arcbuild {

const char* const kUsage =
    "usage: arcbuild build -o ARCHIVE [options] INPUT...\n"
    "       arcbuild list ARCHIVE [--names FILE] [--recover|--no-recover] [NAME...]\n"
    "       arcbuild extract ARCHIVE [-C FOLDER] [--names FILE] [--recover|--no-recover] [NAME...]\n"
    "       arcbuild verify ARCHIVE [--names FILE]\n"
    "build options apply to the inputs that follow them:\n"
    "  -m raw|lz|dcl|smallest  how members are stored (default smallest)\n"
    "  --dcl-binary | --dcl-ascii  literal mode of -m dcl (default binary)\n"
    "  --dcl-dict 1024|2048|4096   dictionary size of -m dcl (default 4096)\n"
    "  -n NAME     member name of the next input (a folder's names get it as prefix)\n"
    "  --slash     join folder levels in member names with '/' instead of '\\'\n"
    "  --no-names  do not store the list of member names in the archive\n"
    "A folder input adds every file under it; inputs with identical contents are\n"
    "stored once. list, extract and verify know the names arcbuild stored in the\n"
    "archive, the names in the collision list, the names given and the names in the\n"
    "--names file (one a line). When names are still missing (or with --recover)\n"
    "they are recovered from file names that the archive's text members mention.\n";

namespace {

namespace fs = std::filesystem;

struct Io {
    std::ostream& out;
    std::ostream& err;
};

constexpr const char* kTool = "arcbuild";

// Both helpers return the exit status that kelvra::cli produces, so callers can return it
// directly.
int usageError(Io io, const std::string& message) { return kelvra::cli::usageError(io.err, kTool, message, kUsage); }

int failure(Io io, const std::string& message) { return kelvra::cli::fail(io.err, kTool, message); }

std::optional<MethodChoice> parseMethod(const std::string& text) {
    if (text == "raw") return MethodChoice::Raw;
    if (text == "lz") return MethodChoice::Lz;
    if (text == "dcl") return MethodChoice::Dcl;
    if (text == "smallest") return MethodChoice::Smallest;
    return std::nullopt;
}

struct BuildArgs {
    fs::path output;
    std::vector<InputSpec> inputs;
    NamingOptions naming;
    bool storeNames = true;
};

// Parses build's arguments; an error message, or empty on success.
std::string parseBuildArgs(const std::vector<std::string>& args, BuildArgs& build) {
    // These settings persist across inputs, so each -m or --dcl option applies to every input
    // after it. Parsing starts at index 1 because args[0] is the command.
    MemberInput settings;
    std::string nextName;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        // Options that take a value are checked before ++i, so reading the value never goes past
        // the end.
        if ((arg == "-o" || arg == "-m" || arg == "-n" || arg == "--dcl-dict") && !hasValue)
            return arg + " needs a value";
        if (arg == "-o") {
            build.output = args[++i];
        } else if (arg == "-m") {
            const auto method = parseMethod(args[++i]);
            if (!method) return "unknown method \"" + args[i] + "\"";
            settings.method = *method;
        } else if (arg == "--dcl-binary" || arg == "--dcl-ascii") {
            settings.dcl.mode = arg == "--dcl-ascii" ? ventrix::comprsn::DclLiteralMode::Ascii
                                                     : ventrix::comprsn::DclLiteralMode::Binary;
        } else if (arg == "--dcl-dict") {
            const std::string& size = args[++i];
            if (size != "1024" && size != "2048" && size != "4096")
                return "dictionary size must be 1024, 2048 or 4096";
            // stoul only ever sees one of the three strings accepted just above.
            settings.dcl.dictionarySize = static_cast<unsigned int>(std::stoul(size));
        } else if (arg == "-n") {
            nextName = args[++i];
        } else if (arg == "--slash") {
            build.naming.separator = '/';
        } else if (arg == "--no-names") {
            build.storeNames = false;
        } else if (!arg.empty() && arg[0] == '-') {
            return "unknown option " + arg;
        } else {
            build.inputs.push_back({arg, nextName, settings});
            // A -n name applies to the next input only.
            nextName.clear();
        }
    }
    if (build.output.empty()) return "build needs -o ARCHIVE";
    if (build.inputs.empty()) return "build needs at least one input";
    return {};
}

int runBuild(const std::vector<std::string>& args, Io io) {
    BuildArgs build;
    if (auto message = parseBuildArgs(args, build); !message.empty())
        return usageError(io, message);
    auto members = gatherMembers(build.inputs, build.naming);
    if (!members) return failure(io, members.error().message);

    // The progress display is sized by total input bytes but updated with counts of distinct
    // contents. The display is passed whether stderr is a terminal.
    std::uint64_t totalBytes = 0;
    for (const auto& member : *members) totalBytes += member.data.size();
    TerminalProgress progress(totalBytes, isatty(STDERR_FILENO) != 0);
    BuildOptions options;
    options.storeNames = build.storeNames;
    options.progress = [&](std::size_t done, std::size_t total) { progress.update(done, total); };
    BuildSummary summary;
    auto archive = buildArchive(*members, options, &summary);
    // finish runs before the build result is checked, so it is reached on failure too.
    progress.finish();
    if (!archive) return failure(io, archive.error().message);
    // Notes are printed as messages but do not change the exit status.
    for (const auto& note : summary.notes) kelvra::cli::fail(io.err, kTool, note);
    if (auto status = kelvra::writeFileAtomically(build.output, *archive); !status)
        return failure(io, status.error().message);
    // This count excludes the names member, whereas summary.names includes it.
    io.out << "wrote " << build.output.string() << ": " << members->size() << " members, "
           << archive->size() << " bytes\n";
    if (summary.sharedNames != 0)
        io.out << "identical contents stored once: " << summary.names << " names share "
               << summary.descriptors << " descriptors, " << summary.bytesSaved
               << " bytes saved\n";
    return 0;
}

struct ReadArgs {
    fs::path archive;
    fs::path folder = ".";
    std::vector<std::string> names;      // named on the command line
    std::vector<std::string> candidates; // those plus the --names file
    Recovery recovery = Recovery::WhenMissing;
};

// The first argument not starting with '-' is the archive; later ones are names, kept both as
// names to act on and as lookup candidates.
std::string parseReadArgs(const std::vector<std::string>& args, ReadArgs& read) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if ((arg == "-C" || arg == "--names") && i + 1 >= args.size()) return arg + " needs a value";
        if (arg == "-C") {
            read.folder = args[++i];
        } else if (arg == "--names") {
            std::ifstream list(args[++i]);
            if (!list) return "cannot read the names file " + args[i];
            for (std::string line; std::getline(list, line);) {
                // A trailing carriage return is dropped so names files with CRLF line endings give
                // the same names; empty lines are skipped.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (!line.empty()) read.candidates.push_back(line);
            }
        } else if (arg == "--recover" || arg == "--no-recover") {
            // When both --recover and --no-recover are given, the last one wins.
            read.recovery = arg == "--recover" ? Recovery::Always : Recovery::Never;
        } else if (!arg.empty() && arg[0] == '-') {
            return "unknown option " + arg;
        } else if (read.archive.empty()) {
            read.archive = arg;
        } else {
            read.names.push_back(arg);
            read.candidates.push_back(arg);
        }
    }
    return read.archive.empty() ? "no archive given" : "";
}

void reportNames(const ArchiveImage& archive, Io io) {
    // Prints only when name recovery actually ran.
    if (archive.recovery.ran)
        io.err << "arcbuild: recovered " << archive.recovery.recovered << " names from "
               << archive.recovery.textMembers << " text members; " << archive.unnamedCount()
               << " members stay unnamed\n";
}

int runList(const ReadArgs& read, Io io) {
    auto archive = loadArchive(read.archive, read.candidates, read.recovery);
    if (!archive) return failure(io, archive.error().message);
    const auto& header = archive->tables.header;
    io.out << read.archive.string() << ": version " << header.version << ", "
           << archive->tables.descriptors.size() << " members, " << header.hash_count
           << " hash entries, " << header.collision_list_size << " bytes of collision list\n";
    io.out << "index      offset      stored        full  method  name\n";
    // One line a name; a descriptor shared by several names shows on each.
    for (std::uint32_t i = 0; i < archive->tables.descriptors.size(); ++i) {
        const auto& d = archive->tables.descriptors[i];
        std::vector<std::string> names = archive->names[i];
        // The names member's descriptor is shown under the reserved name instead of whatever names
        // find it; a descriptor with no known name prints as "?".
        if (archive->namesMember == i) names = {kNamesMember};
        if (names.empty()) names = {"?"};
        // std::left is set only for the method column and then reset, so the name follows a
        // fixed-width field.
        for (const std::string& name : names)
            io.out << std::setw(5) << i << std::setw(12) << d.offset << std::setw(12)
                   << d.storedSize() << std::setw(12) << d.full_size << "  " << std::left
                   << std::setw(6) << ventrix::file::describe(d.method()) << std::right << "  "
                   << name << "\n";
    }
    reportNames(*archive, io);
    return 0;
}

kelvra::Status extractOne(const ArchiveImage& archive, std::uint32_t index,
                          const std::string& name, const fs::path& folder) {
    // The name is checked before the member is decoded. A name that would leave the folder is
    // refused without reading anything.
    auto relative = extractionPath(name);
    if (!relative) return relative.error();
    auto contents = memberContents(archive, index);
    if (!contents) return kelvra::makeError(name + ": " + contents.error().message);
    const fs::path target = folder / *relative;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error) return kelvra::makeError(target.parent_path().string() + ": " + error.message());
    return kelvra::writeFileAtomically(target, *contents);
}

int runExtract(const ReadArgs& read, Io io) {
    auto archive = loadArchive(read.archive, read.candidates, read.recovery);
    if (!archive) return failure(io, archive.error().message);
    std::vector<std::pair<std::uint32_t, std::string>> targets;
    // Every requested name is looked up first. One unknown name fails the command before anything
    // is extracted.
    for (const std::string& name : read.names) {
        const auto index = lookup(*archive, name);
        if (!index) return failure(io, "\"" + name + "\" is not in " + read.archive.string());
        targets.emplace_back(*index, name);
    }
    // Every name of every member; a shared descriptor is written under each.
    if (read.names.empty()) {
        for (std::uint32_t i = 0; i < archive->names.size(); ++i)
            for (const std::string& name : archive->names[i]) targets.emplace_back(i, name);
    }
    int status = 0;
    // Per-member failures are reported and extraction continues, but the exit status becomes 1.
    for (const auto& [index, name] : targets) {
        if (auto done = extractOne(*archive, index, name, read.folder); !done) {
            kelvra::cli::fail(io.err, kTool, done.error().message);
            status = 1;
        } else {
            io.out << name << "\n";
        }
    }
    // The recovery report and the unnamed count appear only when the whole archive was asked for.
    if (read.names.empty()) {
        reportNames(*archive, io);
        if (const std::size_t unnamed = archive->unnamedCount(); unnamed != 0)
            kelvra::cli::fail(io.err, kTool,
                              std::to_string(unnamed) + " members have no known name and were not extracted");
    }
    return status;
}

// Each descriptor is decoded once, however many names share it; a failure
// names them all.
int runVerify(const ReadArgs& read, Io io) {
    // Recovery is forced off, so any --recover given to verify has no effect. Names come only from
    // the names member, the collision list and the candidates.
    auto archive = loadArchive(read.archive, read.candidates, Recovery::Never);
    if (!archive) return failure(io, archive.error().message);
    std::size_t failed = 0, shared = 0;
    const std::size_t count = archive->tables.descriptors.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto& names = archive->names[i];
        if (names.size() > 1) shared += names.size() - 1;
        auto contents = memberContents(*archive, i);
        if (contents) continue;
        ++failed;
        io.out << "member " << i;
        if (archive->namesMember == i) io.out << " (" << kNamesMember << ")";
        for (std::size_t n = 0; n < names.size(); ++n) io.out << (n == 0 ? " (" : ", ") << names[n];
        if (!names.empty()) io.out << ")";
        io.out << ": " << contents.error().message << "\n";
    }
    if (shared != 0) io.out << shared << " names share the descriptor of another name\n";
    // Stale names are reported but do not affect the exit status, which depends only on members
    // that fail to decode.
    for (const std::string& name : archive->staleNames)
        io.out << "\"" << name << "\" is in the list of names but finds no member\n";
    io.out << count - failed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace

int runArcbuild(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Io io{out, err};
    if (args.empty()) return usageError(io, "no command given");
    const std::string& command = args[0];
    if (command == "-h" || command == "--help") {
        out << kUsage;
        return 0;
    }
    // build parses its own arguments; list, extract and verify share ReadArgs, so each accepts the
    // others' options.
    if (command == "build") return runBuild(args, io);
    if (command != "list" && command != "extract" && command != "verify")
        return usageError(io, "unknown command \"" + command + "\"");
    ReadArgs read;
    if (auto message = parseReadArgs(args, read); !message.empty()) return usageError(io, message);
    if (command == "list") return runList(read, io);
    if (command == "extract") return runExtract(read, io);
    return runVerify(read, io);
}

}  // namespace kelvra::tools::arcbuild
