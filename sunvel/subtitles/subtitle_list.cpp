// The subtitle list: the code behind subtitle_list.h.
#include "sunvel/subtitles/subtitle_list.h"

#include <cstring>

#include "common/base/byte_reader.h"

namespace kelvra::sunvel::subtitles {

bool isBlankText(std::string_view text) { return text.empty() || text == " "; }

std::vector<RecordProblem> findRecordProblems(std::span<const std::uint8_t> records) {
    std::vector<RecordProblem> problems;
    std::size_t at = 0;
    // Records sit back to back: with 12 bytes, record 1 at byte 0 with length 3 ends at byte 8,
    // and record 2 at byte 8 has only 4 bytes, fewer than a header, so it is CutShort.
    for (std::size_t number = 1; at < records.size(); ++number) {
        if (records.size() - at < kRecordHeaderSize) {
            problems.push_back({number, at, RecordFault::CutShort});
            break;
        }
        // The length byte follows the 4-byte frame and counts the text including its closing zero
        // byte.
        std::size_t length = records[at + 4];
        if (records.size() - at - kRecordHeaderSize < length) {
            problems.push_back({number, at, RecordFault::RunsPast});
            break;
        }
        // A zero length or a missing zero byte is noted but does not stop the scan, since the
        // length byte still locates the next record.
        if (length == 0)
            problems.push_back({number, at, RecordFault::ZeroLength});
        else if (records[at + kRecordHeaderSize + length - 1] != 0)
            problems.push_back({number, at, RecordFault::Unterminated});
        at += kRecordHeaderSize + length;
    }
    return problems;
}

std::string describeRecordProblem(const RecordProblem& problem) {
    std::string what = "subtitle record " + std::to_string(problem.number) + " at byte " + std::to_string(problem.offset);
    switch (problem.fault) {
    case RecordFault::CutShort: return what + " is cut short by the end of its language chunk";
    case RecordFault::RunsPast: return what + " has more text bytes than are left, which run past its language chunk";
    case RecordFault::ZeroLength: return what + " has a length byte of 0";
    case RecordFault::Unterminated: return what + " has no closing zero byte";
    }
    // Reached only for a fault value outside the enum.
    return what;
}

Status validateRecords(std::span<const std::uint8_t> records) {
    std::vector<RecordProblem> problems = findRecordProblems(records);
    if (problems.empty()) return success();
    // Only the first fault is described, even when more were found.
    return makeError(describeRecordProblem(problems.front()));
}

std::size_t wholeRecordsLength(std::span<const std::uint8_t> records) {
    std::size_t at = 0;
    // The subtractions cannot wrap because at never passes the size; with 5+3 bytes in a first
    // record and then 6 bytes whose length byte is 9, the result is 8.
    while (records.size() - at >= kRecordHeaderSize &&
           records.size() - at - kRecordHeaderSize >= records[at + 4])
        at += kRecordHeaderSize + records[at + 4];
    return at;
}

std::vector<SubtitleRecord> decodeRecords(std::span<const std::uint8_t> records) {
    std::vector<SubtitleRecord> out;
    ByteReader reader(records);
    // With at least a header's worth left, the frame and length reads cannot fail; a record whose
    // text is missing ends the decoding.
    while (reader.remaining() >= kRecordHeaderSize) {
        std::uint32_t frame = *reader.readUint32LE();
        std::size_t length = *reader.readUint8();
        auto text = reader.readBytes(length);
        if (!text) break;
        const char* chars = reinterpret_cast<const char*>(text->data());
        // strnlen keeps an unterminated text within its length byte.
        out.push_back({frame, std::string(chars, strnlen(chars, length))});
    }
    return out;
}

Status encodeRecord(std::vector<std::uint8_t>& out, std::uint32_t frame, std::string_view text) {
    if (text.size() > kMaxTextLength)
        return makeError("subtitle text of " + std::to_string(text.size()) + " characters is longer than " +
                         std::to_string(kMaxTextLength));
    std::uint8_t header[kRecordHeaderSize];
    storeUint32LE(header, frame);
    // The length byte counts the closing zero, so "Hi" gets 3 and takes 8 bytes; the 254-character
    // limit keeps the count within 255.
    header[4] = static_cast<std::uint8_t>(text.size() + 1);
    out.insert(out.end(), header, header + kRecordHeaderSize);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    return success();
}

// The () zero-fills the buffer before clear writes the end marker.
SubtitleList::SubtitleList() : m_buffer(new std::uint8_t[kSubtitleBufferSize]()) { clear(); }

// The marker goes right after the records; since m_length never exceeds kMaxRecordBytes, its 4
// bytes always fit. Read as a signed frame it is negative, which stops both lookups.
void SubtitleList::writeEndMarker() { storeUint32LE(m_buffer.get() + m_length, 0xFFFFFFFFu); }

void SubtitleList::clear() {
    m_length = 0;
    m_cursor = 0;
    writeEndMarker();
}

Status SubtitleList::assign(std::span<const std::uint8_t> records) {
    // Clearing first means a refused assign leaves an empty list with its cursor reset.
    clear();
    if (records.size() > kMaxRecordBytes)
        return makeError(std::to_string(records.size()) + " bytes of subtitles do not fit the list of " +
                         std::to_string(kMaxRecordBytes) + " bytes");
    if (auto ok = validateRecords(records); !ok) return ok;
    // An empty span may have no data pointer, so nothing is copied.
    if (!records.empty()) std::memcpy(m_buffer.get(), records.data(), records.size());
    m_length = records.size();
    writeEndMarker();
    return success();
}

Status SubtitleList::append(std::uint32_t frame, std::string_view text) {
    std::vector<std::uint8_t> record;
    if (auto ok = encodeRecord(record, frame, text); !ok) return ok;
    // The limit leaves room for the end marker that follows.
    if (m_length + record.size() > kMaxRecordBytes)
        return makeError("the subtitle list is full (" + std::to_string(kMaxRecordBytes) + " bytes)");
    std::memcpy(m_buffer.get() + m_length, record.data(), record.size());
    m_length += record.size();
    writeEndMarker();
    return success();
}

const std::uint8_t* SubtitleList::lookUp(std::int32_t frame, bool restart) {
    // A cursor beyond the records would read stale bytes, so it starts over.
    if (restart || m_cursor > m_length) m_cursor = 0;
    for (;;) {
        const std::uint8_t* record = m_buffer.get() + m_cursor;
        auto recordFrame = static_cast<std::int32_t>(loadUint32LE(record));
        // At the end marker or a later frame nothing is returned and the cursor stays put, so the
        // next frame's call continues from here.
        if (recordFrame < 0 || recordFrame > frame) return nullptr;
        // On a match the cursor stays on the record, so asking for the same frame again returns it
        // again; a second record at that frame is never reached.
        if (recordFrame == frame) return record + 4;
        m_cursor += kRecordHeaderSize + record[4];
    }
}

const std::uint8_t* SubtitleList::inEffect(std::int32_t frame) {
    m_cursor = 0;
    const std::uint8_t* shown = nullptr;
    std::int32_t shownFrame = -1;
    for (;;) {
        const std::uint8_t* record = m_buffer.get() + m_cursor;
        auto recordFrame = static_cast<std::int32_t>(loadUint32LE(record));
        // The frame >= 0 test keeps frame -1 from matching the end marker, which reads as -1.
        if (recordFrame == frame && frame >= 0) return record + 4;
        if (recordFrame < 0 || recordFrame > frame) return shown;
        // Only the first record of each frame is kept: with records at 10, 10 and 30, inEffect(20)
        // returns the first one at 10 and leaves the cursor on the record at 30.
        if (recordFrame != shownFrame) {
            shown = record + 4;
            shownFrame = recordFrame;
        }
        m_cursor += kRecordHeaderSize + record[4];
    }
}

}  // namespace kelvra::sunvel::subtitles
