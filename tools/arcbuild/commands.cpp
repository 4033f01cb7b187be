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
#include "tools/arcbuild/progress.h"

namespace arcbuild {

const char* const kUsage =
    "usage: arcbuild build -o ARCHIVE [options] INPUT...\n"
    "       arcbuild list ARCHIVE [--names FILE] [NAME...]\n"
    "       arcbuild extract ARCHIVE [-C FOLDER] [--names FILE] [NAME...]\n"
    "       arcbuild verify ARCHIVE [--names FILE]\n"
    "build options apply to the inputs that follow them:\n"
    "  -m raw|lz|dcl|smallest  how members are stored (default smallest)\n"
    "  --dcl-binary | --dcl-ascii  literal mode of -m dcl (default binary)\n"
    "  --dcl-dict 1024|2048|4096   dictionary size of -m dcl (default 4096)\n"
    "  -n NAME     member name of the next input (a folder's names get it as prefix)\n"
    "  --slash     join folder levels in member names with '/' instead of '\\'\n"
    "A folder input adds every file under it. list and extract know the names in the\n"
    "collision list, the names given and the names in the --names file (one a line).\n";

namespace {

namespace fs = std::filesystem;

struct Io {
    std::ostream& out;
    std::ostream& err;
};

constexpr const char* kTool = "arcbuild";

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
};

// Parses build's arguments; an error message, or empty on success.
std::string parseBuildArgs(const std::vector<std::string>& args, BuildArgs& build) {
    MemberInput settings;
    std::string nextName;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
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
            settings.dcl.dictionarySize = static_cast<unsigned int>(std::stoul(size));
        } else if (arg == "-n") {
            nextName = args[++i];
        } else if (arg == "--slash") {
            build.naming.separator = '/';
        } else if (!arg.empty() && arg[0] == '-') {
            return "unknown option " + arg;
        } else {
            build.inputs.push_back({arg, nextName, settings});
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

    std::uint64_t totalBytes = 0;
    for (const auto& member : *members) totalBytes += member.data.size();
    TerminalProgress progress(totalBytes, isatty(STDERR_FILENO) != 0);
    std::vector<std::string> notes;
    auto archive = buildArchive(*members, &notes,
                                [&](std::size_t done, std::size_t total) { progress.update(done, total); });
    progress.finish();
    if (!archive) return failure(io, archive.error().message);
    for (const auto& note : notes) kelvra::cli::fail(io.err, kTool, note);
    if (auto status = kelvra::writeFileAtomically(build.output, *archive); !status)
        return failure(io, status.error().message);
    io.out << "wrote " << build.output.string() << ": " << members->size() << " members, "
           << archive->size() << " bytes\n";
    return 0;
}

struct ReadArgs {
    fs::path archive;
    fs::path folder = ".";
    std::vector<std::string> names;      // named on the command line
    std::vector<std::string> candidates; // those plus the --names file
};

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
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (!line.empty()) read.candidates.push_back(line);
            }
        } else if (read.archive.empty()) {
            read.archive = arg;
        } else {
            read.names.push_back(arg);
            read.candidates.push_back(arg);
        }
    }
    return read.archive.empty() ? "no archive given" : "";
}

int runList(const ReadArgs& read, Io io) {
    auto archive = loadArchive(read.archive, read.candidates);
    if (!archive) return failure(io, archive.error().message);
    const auto& header = archive->tables.header;
    io.out << read.archive.string() << ": version " << header.version << ", "
           << archive->tables.descriptors.size() << " members, " << header.hash_count
           << " hash entries, " << header.collision_list_size << " bytes of collision list\n";
    io.out << "index      offset      stored        full  method  name\n";
    for (std::size_t i = 0; i < archive->tables.descriptors.size(); ++i) {
        const auto& d = archive->tables.descriptors[i];
        io.out << std::setw(5) << i << std::setw(12) << d.offset << std::setw(12) << d.storedSize()
               << std::setw(12) << d.full_size << "  " << std::left << std::setw(6)
               << ventrix::file::describe(d.method()) << std::right << "  "
               << (archive->names[i].empty() ? "?" : archive->names[i]) << "\n";
    }
    return 0;
}

kelvra::Status extractOne(const ArchiveImage& archive, std::uint32_t index,
                          const std::string& name, const fs::path& folder) {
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
    auto archive = loadArchive(read.archive, read.candidates);
    if (!archive) return failure(io, archive.error().message);
    std::vector<std::pair<std::uint32_t, std::string>> targets;
    for (const std::string& name : read.names) {
        const auto index = lookup(*archive, name);
        if (!index) return failure(io, "\"" + name + "\" is not in " + read.archive.string());
        targets.emplace_back(*index, name);
    }
    std::size_t unnamed = 0;
    if (read.names.empty()) {
        for (std::uint32_t i = 0; i < archive->names.size(); ++i) {
            if (archive->names[i].empty()) ++unnamed;
            else targets.emplace_back(i, archive->names[i]);
        }
    }
    int status = 0;
    for (const auto& [index, name] : targets) {
        if (auto done = extractOne(*archive, index, name, read.folder); !done) {
            kelvra::cli::fail(io.err, kTool, done.error().message);
            status = 1;
        } else {
            io.out << name << "\n";
        }
    }
    if (unnamed != 0)
        kelvra::cli::fail(io.err, kTool,
                          std::to_string(unnamed) + " members have no known name and were not extracted");
    return status;
}

int runVerify(const ReadArgs& read, Io io) {
    auto archive = loadArchive(read.archive, read.candidates);
    if (!archive) return failure(io, archive.error().message);
    std::size_t failed = 0;
    const std::size_t count = archive->tables.descriptors.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        auto contents = memberContents(*archive, i);
        if (contents) continue;
        ++failed;
        io.out << "member " << i;
        if (!archive->names[i].empty()) io.out << " (" << archive->names[i] << ")";
        io.out << ": " << contents.error().message << "\n";
    }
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
    if (command == "build") return runBuild(args, io);
    if (command != "list" && command != "extract" && command != "verify")
        return usageError(io, "unknown command \"" + command + "\"");
    ReadArgs read;
    if (auto message = parseReadArgs(args, read); !message.empty()) return usageError(io, message);
    if (command == "list") return runList(read, io);
    if (command == "extract") return runExtract(read, io);
    return runVerify(read, io);
}

}  // namespace arcbuild
