// Conversion between one language's subtitle records and SubRip text, as
// people have such files: formatting tags dropped, typographic characters
// replaced by their plain code-page-437 forms, and every note tied to the
// line it is about. iffsub's export and import run these, and so does the
// editor's SubRip import and export, so the two never disagree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"
#include "sunvel/subtitles/subrip.h"
#include "sunvel/subtitles/subtitle_list.h"

namespace kelvra::sunvel::subtitles {

// A record with no later frame to end it is shown this long in SubRip.
inline constexpr double kLastCueSeconds = 5.0;
// Frame rates the conversion takes: above 0 and up to this.
inline constexpr double kMaxFrameRate = 1000.0;

struct SubRipNote {
    int line = 0;  // line of the SubRip text it is about; 0 when it is about a record
    std::string text;
};

struct SubRipExport {
    std::string text;  // UTF-8 SubRip
    std::vector<SubRipNote> notes;
};

// A cue per record that shows text, from its frame to the next later frame.
// Records hidden behind an earlier one with the same frame are left out with
// a note. fps must be above 0 and at most kMaxFrameRate.
SubRipExport exportSubRip(const std::vector<SubtitleRecord>& records, double fps);

struct SubRipImport {
    std::vector<SubtitleRecord> records;  // ascending frames, text in code page 437
    std::vector<SubRipNote> notes;
};

// Records for the cues in start order, with a blank record wherever a cue
// ends before the next one starts (and after the last). Fails, naming the
// line, on text that is not SubRip or a cue longer than a record holds.
Result<SubRipImport> importSubRip(std::string_view text, double fps);

// One line of cue text without its formatting tags (<i>, <b>, <u>, <font ...>
// and their closing tags, in any letter case); other text stays as it is.
std::string dropFormattingTags(std::string_view line);

}  // namespace kelvra::sunvel::subtitles
