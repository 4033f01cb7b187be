#include "tools/iffsub/iffsub_commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common/base/file_io.h"
#include "common/text/code_page_437.h"
#include "common/text/utf8.h"
#include "sunvel/subtitles/subtitle_document.h"
#include "tools/iffsub/srt.h"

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
    if (text.empty() || *end != '\0' || !std::isfinite(fps) || fps <= 0 || fps > 1000) {
        err << "iffsub: --fps takes a frame rate above 0 and up to 1000 (got '" << text << "')\n";
        return std::nullopt;
    }
    return fps;
}

bool loadDocument(SubtitleDocument& doc, const std::string& file, std::ostream& err) {
    doc.setFileName(file);
    if (auto loaded = doc.loadFile(); !loaded) {
        err << "iffsub: " << loaded.error().message << "\n";
        return false;
    }
    return true;
}

// The records of one language the file holds.
std::optional<std::vector<SubtitleRecord>> loadLanguage(SubtitleDocument& doc, const std::string& file,
                                                        const FourCC& code, std::ostream& err) {
    if (!loadDocument(doc, file, err)) return std::nullopt;
    const auto& present = doc.fileLanguages();
    if (std::find(present.begin(), present.end(), code) == present.end()) {
        err << "iffsub: " << file << " has no language '" << subtitles::toString(code) << "'\n";
        return std::nullopt;
    }
    if (auto selected = doc.selectLanguage(code); !selected) {
        err << "iffsub: " << selected.error().message << "\n";
        return std::nullopt;
    }
    return doc.list().decoded();
}

int runLangs(const Options& options, std::ostream& out, std::ostream& err) {
    SubtitleDocument doc;
    if (!loadDocument(doc, options.input, err)) return kExitFailed;
    for (const FourCC& code : doc.fileLanguages()) out << subtitles::toString(code) << "\n";
    return kExitOk;
}

int runDump(const Options& options, std::ostream& out, std::ostream& err) {
    if (!options.lang) return kExitUsage;
    auto code = parseLanguage(*options.lang, err);
    if (!code) return kExitUsage;
    SubtitleDocument doc;
    auto records = loadLanguage(doc, options.input, *code, err);
    if (!records) return kExitFailed;
    for (const SubtitleRecord& record : *records)
        out << record.frame << "\t" << text::cp437ToUtf8(record.text) << "\n";
    return kExitOk;
}

std::int64_t frameToMs(std::uint32_t frame, double fps) { return std::llround(frame * 1000.0 / fps); }
std::uint32_t msToFrame(std::int64_t ms, double fps) {
    double frame = std::round(static_cast<double>(ms) * fps / 1000.0);
    return frame >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(frame);
}

// A cue per record that shows text: from its frame to the next later frame.
std::vector<SrtCue> recordsToCues(const std::vector<SubtitleRecord>& records, double fps, std::ostream& err) {
    std::vector<SrtCue> cues;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SubtitleRecord& record = records[i];
        if (i > 0 && records[i - 1].frame == record.frame) {
            err << "iffsub: record " << i + 1 << " at frame " << record.frame
                << " is never shown (the record before it has the same frame); left out\n";
            continue;
        }
        if (subtitles::isBlankText(record.text)) continue;
        auto next = std::find_if(records.begin() + static_cast<long>(i) + 1, records.end(),
                                 [&](const SubtitleRecord& r) { return r.frame > record.frame; });
        std::int64_t start = frameToMs(record.frame, fps);
        std::int64_t end = next != records.end() ? frameToMs(next->frame, fps)
                                                 : start + std::llround(kLastCueSeconds * 1000.0);
        cues.push_back({start, end, text::cp437ToUtf8(record.text), 0});
    }
    return cues;
}

Status writeText(const std::string& path, const std::string& text) {
    return writeFileAtomically(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

int runExport(const Options& options, std::ostream& err) {
    if (!options.lang || !options.fps || !options.output) return kExitUsage;
    auto code = parseLanguage(*options.lang, err);
    auto fps = parseFps(*options.fps, err);
    if (!code || !fps) return kExitUsage;
    SubtitleDocument doc;
    auto records = loadLanguage(doc, options.input, *code, err);
    if (!records) return kExitFailed;
    if (auto written = writeText(*options.output, writeSrt(recordsToCues(*records, *fps, err))); !written) {
        err << "iffsub: " << written.error().message << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

// The cue's text on one line in code page 437; characters the code page
// lacks are reported and become '?'.
std::optional<std::string> cueText(const SrtCue& cue, const std::string& source, std::ostream& err) {
    std::string joined = cue.text;
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    text::Cp437Conversion converted = text::utf8ToCp437(joined);
    for (const auto& bad : converted.unrepresentable)
        err << source << ":" << cue.line << ": cannot represent " << text::describeCharacter(bad.character)
            << " in code page 437; written as '?'\n";
    if (converted.invalidUtf8) err << source << ":" << cue.line << ": text is not valid UTF-8; bad bytes written as '?'\n";
    if (converted.text.size() > subtitles::kMaxTextLength) {
        err << source << ":" << cue.line << ": text of " << converted.text.size() << " characters is longer than "
            << subtitles::kMaxTextLength << "\n";
        return std::nullopt;
    }
    return converted.text;
}

// Records for the cues in start order, with a blank record wherever a cue
// ends before the next one starts (and after the last).
std::optional<std::vector<SubtitleRecord>> cuesToRecords(std::vector<SrtCue> cues, double fps,
                                                         const std::string& source, std::ostream& err) {
    std::stable_sort(cues.begin(), cues.end(), [](const SrtCue& a, const SrtCue& b) { return a.startMs < b.startMs; });
    std::vector<SubtitleRecord> records;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        auto text = cueText(cues[i], source, err);
        if (!text) return std::nullopt;
        std::uint32_t start = msToFrame(cues[i].startMs, fps);
        std::uint32_t end = msToFrame(cues[i].endMs, fps);
        records.push_back({start, *text});
        bool gap = i + 1 == cues.size() || end < msToFrame(cues[i + 1].startMs, fps);
        if (gap && end > start) records.push_back({end, ""});
    }
    return records;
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
    auto cues = parseSrt({reinterpret_cast<const char*>(source->data()), source->size()});
    if (!cues) {
        err << "iffsub: " << options.input << ": " << cues.error().message << "\n";
        return kExitFailed;
    }
    auto records = cuesToRecords(std::move(*cues), *fps, options.input, err);
    if (!records) return kExitFailed;

    SubtitleDocument doc;
    std::error_code ignored;
    if (std::filesystem::exists(*options.output, ignored)) {
        if (!loadDocument(doc, *options.output, err)) return kExitFailed;
    } else {
        doc.setUntitled(true);
        if (!loadDocument(doc, *options.output, err)) return kExitFailed;
    }
    // The records are replaced whole, so the old ones are not read: even a
    // language whose stored records are damaged can be replaced.
    doc.adoptLanguage(*code);
    doc.list().clear();
    for (const SubtitleRecord& record : *records) {
        if (auto added = doc.list().append(record.frame, record.text); !added) {
            err << "iffsub: " << options.input << ": " << added.error().message << "\n";
            return kExitFailed;
        }
    }
    if (records->size() > subtitles::kMaxEditorRecords)
        err << "iffsub: note: " << records->size() << " records; the editor commits at most "
            << subtitles::kMaxEditorRecords << "\n";
    doc.setModified(true);
    if (auto saved = doc.save(*options.output); !saved) {
        err << "iffsub: " << saved.error().message << "\n";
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
