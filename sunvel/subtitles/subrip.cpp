// SubRip (.srt) text: the code behind subrip.h.
#include "sunvel/subtitles/subrip.h"

#include <cstdio>

namespace kelvra::sunvel::subtitles {

namespace {

// Only spaces and tabs are cut; line ends are already gone after splitLines.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Empty text counts as no number, so an empty time field fails.
bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// There is no overflow check; parseSubRipTime calls it only after limiting each field to six
// digits or fewer.
std::int64_t number(std::string_view digits) {
    std::int64_t value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// The text as lines, without line ends of any of the three kinds.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        // "\r\n" counts as one line end, and a lone '\r' or '\n' as one each, so "a\r\n\nb" gives
        // "a", "", "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A final line end leaves no empty last line; text after the last end becomes one more line.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Line numbers are 1-based, as parseSubRip counts them.
Error lineError(int line, const std::string& what) {
    return makeError("line " + std::to_string(line) + ": " + what);
}

}  // namespace

std::int64_t parseSubRipTime(std::string_view text) {
    text = trim(text);
    std::size_t first = text.find(':');
    // A missing colon carries npos into the later searches, so any missing separator ends at -1
    // below.
    std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    std::size_t comma = second == std::string_view::npos ? second : text.find_first_of(",.", second + 1);
    if (comma == std::string_view::npos) return -1;
    std::string_view hours = text.substr(0, first);
    std::string_view minutes = text.substr(first + 1, second - first - 1);
    std::string_view seconds = text.substr(second + 1, comma - second - 1);
    std::string_view millis = text.substr(comma + 1);
    // Every field must be non-empty digits; hours take up to six, minutes and seconds up to two,
    // and the fraction up to three.
    if (!allDigits(hours) || hours.size() > 6 || !allDigits(minutes) || minutes.size() > 2 || !allDigits(seconds) ||
        seconds.size() > 2 || !allDigits(millis) || millis.size() > 3)
        return -1;
    if (number(minutes) > 59 || number(seconds) > 59) return -1;
    std::int64_t fraction = number(millis);
    // A short fraction is read as tenths or hundredths: "1:2:3.5" gives 500 ms.
    for (std::size_t i = millis.size(); i < 3; ++i) fraction *= 10;
    // "01:02:03,456" gives ((1 * 60 + 2) * 60 + 3) * 1000 + 456 = 3723456.
    return ((number(hours) * 60 + number(minutes)) * 60 + number(seconds)) * 1000 + fraction;
}

std::string formatSubRipTime(std::int64_t ms) {
    char text[32];
    // Hours are not wrapped and widen past two digits; 3723456 prints as "01:02:03,456".
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    return text;
}

Result<std::vector<SubRipCue>> parseSubRip(std::string_view text) {
    // A leading UTF-8 byte order mark is skipped.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string_view> lines = splitLines(text);
    std::vector<SubRipCue> cues;
    std::size_t at = 0;
    auto blank = [&](std::size_t i) { return trim(lines[i]).empty(); };
    for (;;) {
        while (at < lines.size() && blank(at)) ++at;
        if (at >= lines.size()) break;
        SubRipCue cue;
        cue.line = static_cast<int>(at + 1);
        // The cue number must be digits, but its value and order are not checked.
        if (!allDigits(trim(lines[at]))) return lineError(cue.line, "expected a cue number");
        ++at;
        if (at >= lines.size()) return lineError(cue.line + 1, "expected the cue's times");
        std::string_view timing = lines[at];
        std::size_t arrow = timing.find("-->");
        if (arrow == std::string_view::npos) return lineError(static_cast<int>(at + 1), "expected 'start --> end'");
        std::string_view endText = trim(timing.substr(arrow + 3));
        endText = endText.substr(0, endText.find(' '));  // position hints may follow
        cue.startMs = parseSubRipTime(timing.substr(0, arrow));
        cue.endMs = parseSubRipTime(endText);
        if (cue.startMs < 0 || cue.endMs < 0) return lineError(static_cast<int>(at + 1), "bad time");
        // A cue whose start equals its end is accepted.
        if (cue.endMs < cue.startMs) return lineError(static_cast<int>(at + 1), "the cue ends before it starts");
        ++at;
        cue.textLine = static_cast<int>(at + 1);
        // Text runs to the next blank or all-whitespace line or to the end, so a cue with no text
        // lines keeps empty text.
        for (; at < lines.size() && !blank(at); ++at) {
            if (!cue.text.empty()) cue.text += '\n';
            cue.text += lines[at];
        }
        cues.push_back(std::move(cue));
    }
    return cues;
}

// Cues are renumbered from 1 in vector order; their source line fields are not written, and each
// cue ends with a blank line.
std::string writeSubRip(const std::vector<SubRipCue>& cues) {
    std::string out;
    int number = 1;
    for (const SubRipCue& cue : cues) {
        out += std::to_string(number++) + "\n";
        out += formatSubRipTime(cue.startMs) + " --> " + formatSubRipTime(cue.endMs) + "\n";
        out += cue.text + "\n\n";
    }
    return out;
}

}  // namespace kelvra::sunvel::subtitles
