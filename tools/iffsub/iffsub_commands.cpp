// iffsub's commands (see iffsub_commands.h): options read through common/cli,
// errors reported as "iffsub: message".
#include "tools/iffsub/iffsub_commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common/base/file_io.h"
#include "common/cli/arguments.h"
#include "common/cli/tool_messages.h"
#include "common/text/code_page_437.h"
#include "sunvel/subtitles/subrip_convert.h"
#include "sunvel/subtitles/subtitle_document.h"

namespace kelvra::tools::iffsub {

namespace {

namespace subtitles = sunvel::subtitles;
using subtitles::FourCC;
using subtitles::SubtitleDocument;
using subtitles::SubtitleRecord;

constexpr const char* kTool = "iffsub";
constexpr const char* kUsage =
    "usage: iffsub langs FILE\n"
    "       iffsub dump FILE --lang CODE\n"
    "       iffsub export FILE --lang CODE --fps N -o OUT.srt\n"
    "       iffsub import IN.srt --lang CODE --fps N -o FILE\n";

struct Options {
    std::string command;
    std::string input;
    std::optional<std::string> lang;
    std::optional<std::string> fps;
    std::optional<std::string> output;
};

int usageError(std::ostream& err, const std::string& message) {
    return cli::usageError(err, kTool, message, kUsage);
}

int failed(std::ostream& err, const std::string& message) { return cli::fail(err, kTool, message); }

// The command, its one file and its options; a usage error is printed with
// the usage and gives nothing.
std::optional<Options> parseArgs(const std::vector<std::string>& args, std::ostream& err) {
    if (args.empty()) {
        usageError(err, "no command given");
        return std::nullopt;
    }
    auto parsed = cli::Arguments::parse({args.begin() + 1, args.end()}, {"--lang", "--fps", "-o"}, {});
    if (!parsed) {
        usageError(err, parsed.error().message);
        return std::nullopt;
    }
    Options options;
    options.command = args[0];
    for (const std::string& word : parsed->positional()) {
        if (word.size() > 1 && word[0] == '-') {
            usageError(err, "unknown option " + word);
            return std::nullopt;
        }
    }
    if (parsed->positional().size() != 1) {
        usageError(err, options.command + " takes one file");
        return std::nullopt;
    }
    options.input = parsed->positional()[0];
    auto optional = [&](const char* name) {
        auto value = parsed->text(name);
        return value ? std::optional<std::string>(*value) : std::nullopt;
    };
    options.lang = optional("--lang");
    options.fps = optional("--fps");
    options.output = optional("-o");
    return options;
}

// Four printable characters; letters are taken as capitals, as the editor's
// language box does.
kelvra::Result<FourCC> parseLanguage(const std::string& text) {
    bool printable = std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
    if (text.size() != 4 || !printable)
        return kelvra::makeError("a language code is four letters, such as ENGL (got '" + text + "')");
    FourCC code{};
    for (std::size_t i = 0; i < 4; ++i) code[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    return code;
}

kelvra::Result<double> parseFps(const std::string& text) {
    char* end = nullptr;
    double fps = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(fps) || fps <= 0 || fps > subtitles::kMaxFrameRate)
        return kelvra::makeError("--fps takes a frame rate above 0 and up to 1000 (got '" + text + "')");
    return fps;
}

// The language dump names; a usage error when it is missing or unreadable.
std::optional<FourCC> languageOption(const Options& options, std::ostream& err) {
    if (!options.lang) {
        usageError(err, options.command + " needs --lang");
        return std::nullopt;
    }
    auto code = parseLanguage(*options.lang);
    if (!code) {
        usageError(err, code.error().message);
        return std::nullopt;
    }
    return *code;
}

// What export and import both take: --lang, --fps and -o.
struct ConversionOptions {
    FourCC code{};
    double fps = 0;
};

std::optional<ConversionOptions> conversionOptions(const Options& options, std::ostream& err) {
    if (!options.fps || !options.output) {
        usageError(err, options.command + " needs --lang, --fps and -o");
        return std::nullopt;
    }
    auto code = languageOption(options, err);
    if (!code) return std::nullopt;
    auto fps = parseFps(*options.fps);
    if (!fps) {
        usageError(err, fps.error().message);
        return std::nullopt;
    }
    return ConversionOptions{*code, *fps};
}

void reportLines(std::ostream& err, const std::string& lines) {
    std::size_t start = 0;
    while (start <= lines.size()) {
        std::size_t end = lines.find('\n', start);
        failed(err, lines.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

// The file open for reading, with whatever damage it shows reported.
bool openDocument(SubtitleDocument& doc, const std::string& file, std::ostream& err) {
    doc.setFileName(file);
    if (auto opened = doc.openForReading(); !opened) {
        reportLines(err, opened.error().message);
        return false;
    }
    if (!doc.damageReport().empty()) reportLines(err, doc.damageReport());
    return true;
}

// One language's records as the file holds them, with every fault reported
// (file, language, record number and byte): records the editor refuses (a
// length byte of 0, no closing zero byte, text past the chunk), a chunk the
// file's end cuts, a chunk too large for the editor's list.
struct LanguageRecords {
    std::vector<SubtitleRecord> records;
    bool malformed = false;  // records the editor would refuse
    bool incomplete = false;  // the file's end cut the language
};

std::optional<LanguageRecords> readLanguage(SubtitleDocument& doc, const std::string& file, const FourCC& code,
                                            std::ostream& err) {
    if (!openDocument(doc, file, err)) return std::nullopt;
    auto chunk = doc.readLanguageChunk(code);
    if (!chunk) {
        reportLines(err, chunk.error().message);
        return std::nullopt;
    }
    if (!*chunk) {
        failed(err, file + " has no language '" + subtitles::toString(code) + "'");
        return std::nullopt;
    }
    const std::string where = file + ": language '" + subtitles::toString(code) + "': ";
    std::vector<std::uint8_t>& bytes = (*chunk)->bytes;
    LanguageRecords result;
    if ((*chunk)->cutShort) {
        std::size_t whole = subtitles::wholeRecordsLength(bytes);
        failed(err, where + "the file ends after " + std::to_string(bytes.size()) + " of its " +
                        std::to_string((*chunk)->declaredSize) + " bytes; only its whole records are read");
        bytes.resize(whole);
        result.incomplete = true;
    }
    for (const subtitles::RecordProblem& problem : subtitles::findRecordProblems(bytes)) {
        failed(err, where + subtitles::describeRecordProblem(problem));
        result.malformed = true;
    }
    if (bytes.size() > subtitles::kMaxRecordBytes) {
        failed(err, where + std::to_string(bytes.size()) + " bytes of records, more than the " +
                        std::to_string(subtitles::kMaxRecordBytes) + " the editor's list takes");
        result.malformed = true;
    }
    result.records = subtitles::decodeRecords(bytes);
    return result;
}

int runLangs(const Options& options, std::ostream& out, std::ostream& err) {
    SubtitleDocument doc;
    if (!openDocument(doc, options.input, err)) return kExitFailed;
    for (const FourCC& code : doc.fileLanguages()) out << subtitles::toString(code) << "\n";
    return kExitOk;
}

// Every record that can be read is listed; faults are reported and make the
// exit status 1.
int runDump(const Options& options, std::ostream& out, std::ostream& err) {
    auto code = languageOption(options, err);
    if (!code) return kExitUsage;
    SubtitleDocument doc;
    auto language = readLanguage(doc, options.input, *code, err);
    if (!language) return kExitFailed;
    for (const SubtitleRecord& record : language->records)
        out << record.frame << "\t" << text::cp437ToUtf8(record.text) << "\n";
    return language->malformed || language->incomplete ? kExitFailed : kExitOk;
}

Status writeText(const std::string& path, const std::string& text) {
    return writeFileAtomically(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void reportNotes(std::ostream& err, const std::string& source, const std::vector<subtitles::SubRipNote>& notes) {
    for (const subtitles::SubRipNote& note : notes) {
        if (note.line > 0)
            err << source << ":" << note.line << ": " << note.text << "\n";
        else
            failed(err, note.text);
    }
}

// Malformed records write nothing; a language the file's end cut is
// exported as far as its whole records go, with status 1 for what was lost.
int runExport(const Options& options, std::ostream& err) {
    auto conversion = conversionOptions(options, err);
    if (!conversion) return kExitUsage;
    SubtitleDocument doc;
    auto language = readLanguage(doc, options.input, conversion->code, err);
    if (!language) return kExitFailed;
    if (language->malformed) return failed(err, options.input + ": nothing exported");
    subtitles::SubRipExport exported = subtitles::exportSubRip(language->records, conversion->fps);
    reportNotes(err, options.input, exported.notes);
    if (auto written = writeText(*options.output, exported.text); !written) {
        return failed(err, written.error().message);
    }
    return language->incomplete ? kExitFailed : kExitOk;
}

int runImport(const Options& options, std::ostream& err) {
    auto conversion = conversionOptions(options, err);
    if (!conversion) return kExitUsage;
    auto source = readWholeFile(options.input);
    if (!source) {
        return failed(err, source.error().message);
    }
    auto imported = subtitles::importSubRip({reinterpret_cast<const char*>(source->data()), source->size()}, conversion->fps);
    if (!imported) {
        return failed(err, options.input + ": " + imported.error().message);
    }
    reportNotes(err, options.input, imported->notes);

    SubtitleDocument doc;
    std::error_code ignored;
    bool exists = std::filesystem::exists(*options.output, ignored);
    doc.setFileName(*options.output);
    doc.setUntitled(!exists);
    // Opened for reading only: the target's own languages need not load, as
    // they are copied as they are; only the imported one is replaced.
    Status opened = exists ? doc.openForReading() : doc.loadFile();
    if (!opened) {
        reportLines(err, opened.error().message);
        return kExitFailed;
    }
    if (!doc.damageReport().empty()) reportLines(err, doc.damageReport());
    // The records are replaced whole, so the old ones are not read: even a
    // language whose stored records are damaged can be replaced.
    doc.adoptLanguage(conversion->code);
    doc.list().clear();
    for (const SubtitleRecord& record : imported->records) {
        if (auto added = doc.list().append(record.frame, record.text); !added) {
            return failed(err, options.input + ": " + added.error().message);
        }
    }
    doc.setModified(true);
    if (auto saved = doc.save(*options.output); !saved) {
        reportLines(err, saved.error().message);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

int runIffsub(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto options = parseArgs(args, err);
    if (!options) return kExitUsage;
    if (options->command == "langs") return runLangs(*options, out, err);
    if (options->command == "dump") return runDump(*options, out, err);
    if (options->command == "export") return runExport(*options, err);
    if (options->command == "import") return runImport(*options, err);
    return usageError(err, "unknown command \"" + options->command + "\"");
}

}  // namespace kelvra::tools::iffsub
