// SubRip (.srt) text: cues with a start and end time and UTF-8 text, read
// leniently (BOM, CRLF, '.' for ',') and written in the common form. Used by
// iffsub's export and import.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace kelvra::iffsub {

struct SrtCue {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    std::string text;  // UTF-8; several lines are kept with '\n' between them
    int line = 0;      // line of the cue number in the source, for reports
};

// "01:02:03,456" -> milliseconds, or -1 when the text is not a SubRip time.
std::int64_t parseSrtTime(std::string_view text);
std::string formatSrtTime(std::int64_t ms);

Result<std::vector<SrtCue>> parseSrt(std::string_view text);
std::string writeSrt(const std::vector<SrtCue>& cues);

}  // namespace kelvra::iffsub
