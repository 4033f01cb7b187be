#include "tools/iffsub/iffsub_commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common/base/file_io.h"
#include "common/text/code_page_437.h"
#include "sunvel/subtitles/subrip_convert.h"
#include "sunvel/subtitles/subtitle_document.h"

namespace kelvra::iffsub {

namespace {

using subtitles::FourCC;
using subtitles::SubtitleDocument;
using subtitles::SubtitleRecord;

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

std::optional<Options> parseArgs(const std::vector<std::string>& args, std::ostream& err) {
    if (args.empty()) return std::nullopt;
    Options options;
    options.command = args[0];
    std::vector<std::string> positional;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::optional<std::string>* target = arg == "--lang" ? &options.lang
                                             : arg == "--fps" ? &options.fps
                                             : arg == "-o"    ? &options.output
                                                              : nullptr;
        if (target) {
            if (i + 1 >= args.size()) {
                err << "iffsub: " << arg << " needs a value\n";
                return std::nullopt;
            }
            *target = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            err << "iffsub: unknown option " << arg << "\n";
            return std::nullopt;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 1) return std::nullopt;
    options.input = positional[0];
    return options;
}

// Four printable characters; letters are taken as capitals, as the editor's
// language box does.
std::optional<FourCC> parseLanguage(const std::string& text, std::ostream& err) {
    bool printable = std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
    if (text.size() != 4 || !printable) {
        err << "iffsub: a language code is four letters, such as ENGL (got '" << text << "')\n";
        return std::nullopt;
    }
    FourCC code{};
    for (std::size_t i = 0; i < 4; ++i) code[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    return code;
}

std::optional<double> parseFps(const std::string& text, std::ostream& err) {
    char* end = nullptr;
    double fps = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(fps) || fps <= 0 || fps > subtitles::kMaxFrameRate) {
        err << "iffsub: --fps takes a frame rate above 0 and up to 1000 (got '" << text << "')\n";
        return std::nullopt;
    }
    return fps;
}

void reportLines(std::ostream& err, const std::string& lines) {
    std::size_t start = 0;
    while (start <= lines.size()) {
        std::size_t end = lines.find('\n', start);
        err << "iffsub: " << lines.substr(start, end == std::string::npos ? end : end - start) << "\n";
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
        err << "iffsub: " << file << " has no language '" << subtitles::toString(code) << "'\n";
        return std::nullopt;
    }
    const std::string where = file + ": language '" + subtitles::toString(code) + "': ";
    std::vector<std::uint8_t>& bytes = (*chunk)->bytes;
    LanguageRecords result;
    if ((*chunk)->cutShort) {
        std::size_t whole = subtitles::wholeRecordsLength(bytes);
        err << "iffsub: " << where << "the file ends after " << bytes.size() << " of its " << (*chunk)->declaredSize
            << " bytes; only its whole records are read\n";
        bytes.resize(whole);
        result.incomplete = true;
    }
    for (const subtitles::RecordProblem& problem : subtitles::findRecordProblems(bytes)) {
        err << "iffsub: " << where << subtitles::describeRecordProblem(problem) << "\n";
        result.malformed = true;
    }
    if (bytes.size() > subtitles::kMaxRecordBytes) {
        err << "iffsub: " << where << bytes.size() << " bytes of records, more than the " << subtitles::kMaxRecordBytes
            << " the editor's list takes\n";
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
    if (!options.lang) return kExitUsage;
    auto code = parseLanguage(*options.lang, err);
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
            err << "iffsub: " << note.text << "\n";
    }
}

// Malformed records write nothing; a language the file's end cut is
// exported as far as its whole records go, with status 1 for what was lost.
int runExport(const Options& options, std::ostream& err) {
    if (!options.lang || !options.fps || !options.output) return kExitUsage;
    auto code = parseLanguage(*options.lang, err);
    auto fps = parseFps(*options.fps, err);
    if (!code || !fps) return kExitUsage;
    SubtitleDocument doc;
    auto language = readLanguage(doc, options.input, *code, err);
    if (!language) return kExitFailed;
    if (language->malformed) {
        err << "iffsub: " << options.input << ": nothing exported\n";
        return kExitFailed;
    }
    subtitles::SubRipExport exported = subtitles::exportSubRip(language->records, *fps);
    reportNotes(err, options.input, exported.notes);
    if (auto written = writeText(*options.output, exported.text); !written) {
        err << "iffsub: " << written.error().message << "\n";
        return kExitFailed;
    }
    return language->incomplete ? kExitFailed : kExitOk;
}

int runImport(const Options& options, std::ostream& err) {
    if (!options.lang || !options.fps || !options.output) return kExitUsage;
    auto code = parseLanguage(*options.lang, err);
    auto fps = parseFps(*options.fps, err);
    if (!code || !fps) return kExitUsage;
    auto source = readWholeFile(options.input);
    if (!source) {
        err << "iffsub: " << source.error().message << "\n";
        return kExitFailed;
    }
    auto imported = subtitles::importSubRip({reinterpret_cast<const char*>(source->data()), source->size()}, *fps);
    if (!imported) {
        err << "iffsub: " << options.input << ": " << imported.error().message << "\n";
        return kExitFailed;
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
    doc.adoptLanguage(*code);
    doc.list().clear();
    for (const SubtitleRecord& record : imported->records) {
        if (auto added = doc.list().append(record.frame, record.text); !added) {
            err << "iffsub: " << options.input << ": " << added.error().message << "\n";
            return kExitFailed;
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
    int status = kExitUsage;
    if (options) {
        if (options->command == "langs")
            status = runLangs(*options, out, err);
        else if (options->command == "dump")
            status = runDump(*options, out, err);
        else if (options->command == "export")
            status = runExport(*options, err);
        else if (options->command == "import")
            status = runImport(*options, err);
    }
    if (status == kExitUsage) err << kUsage;
    return status;
}

}  // namespace kelvra::iffsub
