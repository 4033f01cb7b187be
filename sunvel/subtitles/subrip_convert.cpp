// Conversion between one language's subtitle records and SubRip text: the code behind
// subrip_convert.h.
#include "sunvel/subtitles/subrip_convert.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/text/code_page_437.h"
#include "common/text/utf8.h"

namespace kelvra::sunvel::subtitles {

namespace {

// Upper bound of the search for '>', so a '<' with no nearby '>' is read as text.
constexpr std::size_t kLongestTag = 512;
// The largest frame with the top bit clear; importSubRip refuses cue ends past it.
constexpr std::uint32_t kLastFrame = 0x7FFFFFFF;

// Frame 50 at 25 fps gives 2000 ms, rounded to the nearest millisecond.
std::int64_t frameToMs(std::uint32_t frame, double fps) { return std::llround(frame * 1000.0 / fps); }

std::uint32_t msToFrame(std::int64_t ms, double fps) {
    double frame = std::round(static_cast<double>(ms) * fps / 1000.0);
    // Rounded to the nearest frame, 2000 ms at 25 fps is frame 50; values at or beyond the 32-bit
    // limit are held at 0xFFFFFFFF, which is above kLastFrame.
    return frame >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(frame);
}

// The second argument must already be lowercase; only the first is folded.
bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    return true;
}

// Length of the formatting tag that starts the text, or 0 when it starts
// with something else.
std::size_t formattingTagLength(std::string_view text) {
    if (text.empty() || text[0] != '<') return 0;
    // Tags are short; a lone '<' must not cost a search of the whole line.
    std::size_t close = text.substr(0, kLongestTag).find('>');
    if (close == std::string_view::npos) return 0;
    // The text between '<' and '>': for "<i>Hi", close is 2 and inside is "i", so 3 is returned.
    std::string_view inside = text.substr(1, close - 1);
    // One leading '/' is dropped so closing tags match the same names, e.g. "</font>" and "</font
    // color=x>".
    if (!inside.empty() && inside[0] == '/') inside.remove_prefix(1);
    for (std::string_view name : {"i", "b", "u", "font"})
        if (equalsIgnoringCase(inside, name)) return close + 1;
    // <font color="..."> and the like: the name, then its attributes.
    if (inside.size() > 4 && equalsIgnoringCase(inside.substr(0, 4), "font") && (inside[4] == ' ' || inside[4] == '\t'))
        return close + 1;
    return 0;
}

// The cue's text as one record holds it: lines without tags joined by
// spaces, in code page 437; each character the page lacks is noted on the
// line it is on.
std::string cueText(const SubRipCue& cue, std::vector<SubRipNote>& notes) {
    std::string joined;
    // Notes take the cue's first text line number plus the index of the line within the cue.
    int line = cue.textLine;
    std::size_t start = 0;
    bool first = true;
    for (;;) {
        std::size_t end = cue.text.find('\n', start);
        std::string_view source = std::string_view(cue.text).substr(start, end == std::string::npos ? end : end - start);
        std::string plain = dropFormattingTags(source);
        // A line that held nothing but tags leaves no gap behind.
        if (!(plain.empty() && !source.empty())) {
            text::Cp437Conversion converted = text::utf8ToCp437(plain);
            for (const text::Unrepresentable& bad : converted.unrepresentable)
                notes.push_back({line, "cannot represent " + text::describeCharacter(bad.character) +
                                           " in code page 437; written as '?'"});
            if (converted.invalidUtf8) notes.push_back({line, "text is not valid UTF-8; bad bytes written as '?'"});
            // Kept lines are joined with single spaces: "Hello\n<i>there</i>" becomes "Hello
            // there".
            if (!first) joined += ' ';
            joined += converted.text;
            first = false;
        }
        if (end == std::string::npos) break;
        start = end + 1;
        ++line;
    }
    return joined;
}

}  // namespace

std::string dropFormattingTags(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t at = 0; at < line.size();) {
        // A tag is skipped whole; any other byte, including a '<' that starts no tag, is copied.
        if (std::size_t tag = formattingTagLength(line.substr(at)); tag > 0) {
            at += tag;
        } else {
            out += line[at++];
        }
    }
    return out;
}

SubRipExport exportSubRip(const std::vector<SubtitleRecord>& records, double fps) {
    SubRipExport result;
    std::vector<SubRipCue> cues;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SubtitleRecord& record = records[i];
        // Only the record just before is compared; with frames 10, 10, 10 the second and third are
        // each noted.
        if (i > 0 && records[i - 1].frame == record.frame) {
            result.notes.push_back({0, "record " + std::to_string(i + 1) + " at frame " + std::to_string(record.frame) +
                                           " is never shown (the record before it has the same frame); left out"});
            continue;
        }
        if (isBlankText(record.text)) continue;
        // The end is the first later record with a greater frame: with frames 10, 10, 20 the first
        // record ends at frame 20.
        auto next = std::find_if(records.begin() + static_cast<long>(i) + 1, records.end(),
                                 [&](const SubtitleRecord& r) { return r.frame > record.frame; });
        std::int64_t start = frameToMs(record.frame, fps);
        std::int64_t end = next != records.end() ? frameToMs(next->frame, fps)
                                                 : start + std::llround(kLastCueSeconds * 1000.0);
        // Record text is code page 437 and becomes UTF-8 here; the line fields stay 0 since the
        // cue has no source line.
        cues.push_back({start, end, text::cp437ToUtf8(record.text), 0, 0});
    }
    result.text = writeSubRip(cues);
    return result;
}

Result<SubRipImport> importSubRip(std::string_view text, double fps) {
    auto parsed = parseSubRip(text);
    if (!parsed) return parsed.error();
    std::vector<SubRipCue> cues = std::move(*parsed);
    // The sort is stable, so cues with the same start keep their file order.
    std::stable_sort(cues.begin(), cues.end(),
                     [](const SubRipCue& a, const SubRipCue& b) { return a.startMs < b.startMs; });
    SubRipImport result;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        std::string recordText = cueText(cues[i], result.notes);
        // The limit is checked on the joined code-page-437 bytes, after tags are dropped.
        if (recordText.size() > kMaxTextLength)
            return makeError("line " + std::to_string(cues[i].textLine) + ": text of " +
                             std::to_string(recordText.size()) + " characters is longer than " +
                             std::to_string(kMaxTextLength));
        std::uint32_t start = msToFrame(cues[i].startMs, fps);
        std::uint32_t end = msToFrame(cues[i].endMs, fps);
        // The list reads a frame with the top bit set as its end marker.
        if (end > kLastFrame)
            return makeError("line " + std::to_string(cues[i].line + 1) + ": the cue ends after frame " +
                             std::to_string(kLastFrame) + ", the last a subtitle can be shown at");
        result.records.push_back({start, std::move(recordText)});
        // At 25 fps a cue from 0 to 1000 ms ends at frame 25; if the next cue starts at 2000 ms
        // (frame 50), a blank record is put at frame 25.
        bool gap = i + 1 == cues.size() || end < msToFrame(cues[i + 1].startMs, fps);
        // A cue whose start and end fall on the same frame gets no blank record.
        if (gap && end > start) result.records.push_back({end, ""});
    }
    // Too many records produces only a note; the records are still returned.
    if (result.records.size() > kMaxEditorRecords)
        result.notes.push_back({0, std::to_string(result.records.size()) + " records; the editor commits at most " +
                                       std::to_string(kMaxEditorRecords)});
    return result;
}

}  // namespace kelvra::sunvel::subtitles
