// libFuzzer entry for SubRip files through the conversion iffsub and the
// editor run (importSubRip), then export of what it made. Beyond "no crash,
// no UB" it checks what the subtitle list relies on: frames ascending and
// below the end marker, texts a record can hold, notes on lines that exist,
// and an export that reads back as SubRip with one cue per shown record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/support/invariant.h"
#include "sunvel/subtitles/subrip_convert.h"
#include "sunvel/subtitles/subtitle_list.h"

namespace {

using namespace kelvra::sunvel::subtitles;

using kelvra::fuzz::require;

constexpr double kFrameRates[] = {25, 29.97, 23.976, 15, 1000, 0.5, 60, 1};

int lineCount(std::string_view text) {
    int lines = 1;
    for (char c : text) lines += c == '\n' || c == '\r';
    return lines;
}

void checkRecords(const SubRipImport& imported, std::string_view text) {
    std::uint32_t previous = 0;
    std::vector<std::uint8_t> bytes;
    for (const SubtitleRecord& record : imported.records) {
        require(record.frame >= previous, "frames go backwards");
        require(record.frame <= 0x7FFFFFFF, "a frame the list would read as its end marker");
        require(record.text.size() <= kMaxTextLength, "text longer than a record holds");
        require(record.text.find('\0') == std::string::npos, "a zero byte inside the text");
        require(encodeRecord(bytes, record.frame, record.text).ok(), "a record that cannot be encoded");
        previous = record.frame;
    }
    require(validateRecords(bytes).ok(), "encoded records the list refuses");
    for (const SubRipNote& note : imported.notes)
        require(note.line >= 0 && note.line <= lineCount(text), "a note on a line the text does not have");
}

void checkExport(const SubRipImport& imported, double fps) {
    SubRipExport exported = exportSubRip(imported.records, fps);
    std::size_t shown = 0;
    for (std::size_t i = 0; i < imported.records.size(); ++i) {
        bool hidden = i > 0 && imported.records[i - 1].frame == imported.records[i].frame;
        if (!hidden && !isBlankText(imported.records[i].text)) ++shown;
    }
    auto back = parseSubRip(exported.text);
    require(back.ok(), "exported SubRip does not read back");
    require(back->size() == shown, "exported cues differ from the records shown");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const double fps = kFrameRates[data[0] % std::size(kFrameRates)];
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto imported = importSubRip(text, fps);
    if (!imported) {
        require(imported.error().message.rfind("line ", 0) == 0, "an error that names no line");
        return 0;
    }
    checkRecords(*imported, text);
    checkExport(*imported, fps);
    return 0;
}
