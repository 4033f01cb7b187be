// SubRip (.srt) text: cues with a start and end time and UTF-8 text, read
// leniently (BOM, CRLF, '.' for ',') and written in the common form. The
// conversion to and from subtitle records (subrip_convert.h) stands on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace kelvra::sunvel::subtitles {

struct SubRipCue {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    std::string text;   // UTF-8; several lines are kept with '\n' between them
    int line = 0;       // line of the cue number in the source, for reports
    int textLine = 0;   // line of the text's first line in the source
};

// "01:02:03,456" -> milliseconds, or -1 when the text is not a SubRip time.
std::int64_t parseSubRipTime(std::string_view text);
std::string formatSubRipTime(std::int64_t ms);

Result<std::vector<SubRipCue>> parseSubRip(std::string_view text);
std::string writeSubRip(const std::vector<SubRipCue>& cues);

}  // namespace kelvra::sunvel::subtitles
