// The subtitle list: one fixed buffer holding the current language's records
// exactly as the file stores them, closed by an end marker, with the lookup
// cursor the player's per-frame step continues from. Filled by the subtitle
// document (load, language switch), the editor's commit and iffsub.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace kelvra::sunvel::subtitles {

// One record as the tools and the editor see it; text in code page 437.
struct SubtitleRecord {
    std::uint32_t frame = 0;
    std::string text;
    bool operator==(const SubtitleRecord&) const = default;
};

inline constexpr std::size_t kSubtitleBufferSize = 300000;
inline constexpr std::size_t kEndMarkerSize = 4;
inline constexpr std::size_t kMaxRecordBytes = kSubtitleBufferSize - kEndMarkerSize;  // 299,996
inline constexpr std::size_t kMaxTextLength = 254;
inline constexpr std::size_t kMaxEditorRecords = 10000;
inline constexpr std::size_t kRecordHeaderSize = 5;  // frame (32 bits) and length byte

// A blank subtitle (empty or a single space) ends the one before it.
bool isBlankText(std::string_view text);

enum class RecordFault {
    CutShort,      // fewer than the frame and length bytes left
    RunsPast,      // the text the length byte counts runs past the end
    ZeroLength,    // a length byte of 0: not even the closing zero byte
    Unterminated,  // the text's last byte is not the closing zero byte
};

struct RecordProblem {
    std::size_t number = 0;  // 1 for the first record
    std::size_t offset = 0;  // byte of the record in its language chunk
    RecordFault fault = RecordFault::CutShort;
};

// Every faulty record in the bytes, in order. Checking stops at a record that
// is cut short or runs past the end, since nothing after it can be found.
std::vector<RecordProblem> findRecordProblems(std::span<const std::uint8_t> records);
// "subtitle record 3 at byte 40 has a length byte of 0"
std::string describeRecordProblem(const RecordProblem& problem);

// Checks that bytes are whole, well-formed records back to back: every
// length byte is 1 to 255 and followed by that many text bytes inside the
// span, the last of them the closing zero byte.
Status validateRecords(std::span<const std::uint8_t> records);

// Bytes from the start taken up by whole records (the header and all the
// text each length byte counts), however well-formed: what is kept of a
// language that a cut-short file ends inside.
std::size_t wholeRecordsLength(std::span<const std::uint8_t> records);

// The whole records in the bytes, faulty ones included (a record cut short
// ends the list). The text stops at its first zero byte.
std::vector<SubtitleRecord> decodeRecords(std::span<const std::uint8_t> records);

// Appends one record (frame, length byte, text, zero byte). Text longer than
// kMaxTextLength is refused.
Status encodeRecord(std::vector<std::uint8_t>& out, std::uint32_t frame, std::string_view text);

class SubtitleList {
public:
    SubtitleList();

    // End marker at the start, length 0.
    void clear();
    // Replaces the records; refused (and the list emptied) when they do not
    // fit the buffer or are not whole records.
    Status assign(std::span<const std::uint8_t> records);
    // Appends a record and moves the end marker behind it.
    Status append(std::uint32_t frame, std::string_view text);

    std::size_t length() const { return m_length; }
    bool empty() const { return m_length == 0; }
    std::span<const std::uint8_t> records() const { return {m_buffer.get(), m_length}; }
    // The whole buffer: records then the end marker.
    const std::uint8_t* data() const { return m_buffer.get(); }
    std::vector<SubtitleRecord> decoded() const { return decodeRecords(records()); }

    // The record shown from exactly this frame, as the address of its length
    // byte (the text follows), or null. Continues from the last stop unless
    // restart is set; the cursor only moves forward.
    const std::uint8_t* lookUp(std::int32_t frame, bool restart);
    // The record in effect at this frame after a jump (a seek, a new list):
    // the one starting here, else the first of the latest frame before it,
    // or null. Leaves the cursor where lookUp(frame, true) would.
    const std::uint8_t* inEffect(std::int32_t frame);
    std::size_t cursor() const { return m_cursor; }

private:
    void writeEndMarker();

    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_length = 0;
    std::size_t m_cursor = 0;
};

}  // namespace kelvra::sunvel::subtitles
