#include "sunvel/subtitles/subtitle_list.h"

#include <cstring>

#include "common/base/byte_reader.h"

namespace kelvra::subtitles {

bool isBlankText(std::string_view text) { return text.empty() || text == " "; }

Status validateRecords(std::span<const std::uint8_t> records) {
    std::size_t at = 0;
    std::size_t index = 0;
    while (at < records.size()) {
        if (records.size() - at < kRecordHeaderSize)
            return makeError("subtitle record " + std::to_string(index) + " at byte " + std::to_string(at) +
                             " is cut short by the end of its language chunk");
        std::size_t length = records[at + 4];
        if (records.size() - at - kRecordHeaderSize < length)
            return makeError("subtitle record " + std::to_string(index) + " at byte " + std::to_string(at) +
                             " has " + std::to_string(length) + " text bytes, which run past its language chunk");
        at += kRecordHeaderSize + length;
        ++index;
    }
    return success();
}

std::vector<SubtitleRecord> decodeRecords(std::span<const std::uint8_t> records) {
    std::vector<SubtitleRecord> out;
    ByteReader reader(records);
    while (reader.remaining() >= kRecordHeaderSize) {
        std::uint32_t frame = *reader.readUint32LE();
        std::size_t length = *reader.readUint8();
        auto text = reader.readBytes(length);
        if (!text) break;
        const char* chars = reinterpret_cast<const char*>(text->data());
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
    header[4] = static_cast<std::uint8_t>(text.size() + 1);
    out.insert(out.end(), header, header + kRecordHeaderSize);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    return success();
}

SubtitleList::SubtitleList() : m_buffer(new std::uint8_t[kSubtitleBufferSize]()) { clear(); }

void SubtitleList::writeEndMarker() { storeUint32LE(m_buffer.get() + m_length, 0xFFFFFFFFu); }

void SubtitleList::clear() {
    m_length = 0;
    m_cursor = 0;
    writeEndMarker();
}

Status SubtitleList::assign(std::span<const std::uint8_t> records) {
    clear();
    if (records.size() > kMaxRecordBytes)
        return makeError(std::to_string(records.size()) + " bytes of subtitles do not fit the list of " +
                         std::to_string(kMaxRecordBytes) + " bytes");
    if (auto ok = validateRecords(records); !ok) return ok;
    if (!records.empty()) std::memcpy(m_buffer.get(), records.data(), records.size());
    m_length = records.size();
    writeEndMarker();
    return success();
}

Status SubtitleList::append(std::uint32_t frame, std::string_view text) {
    std::vector<std::uint8_t> record;
    if (auto ok = encodeRecord(record, frame, text); !ok) return ok;
    if (m_length + record.size() > kMaxRecordBytes)
        return makeError("the subtitle list is full (" + std::to_string(kMaxRecordBytes) + " bytes)");
    std::memcpy(m_buffer.get() + m_length, record.data(), record.size());
    m_length += record.size();
    writeEndMarker();
    return success();
}

const std::uint8_t* SubtitleList::lookUp(std::int32_t frame, bool restart) {
    if (restart || m_cursor > m_length) m_cursor = 0;
    for (;;) {
        const std::uint8_t* record = m_buffer.get() + m_cursor;
        auto recordFrame = static_cast<std::int32_t>(loadUint32LE(record));
        if (recordFrame < 0 || recordFrame > frame) return nullptr;
        if (recordFrame == frame) return record + 4;
        m_cursor += kRecordHeaderSize + record[4];
    }
}

}  // namespace kelvra::subtitles
