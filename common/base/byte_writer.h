// Appending binary data with the byte order in every call's name; the
// counterpart of ByteReader for the file writers (archives, movies, subtitles).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kelvra {

class ByteWriter {
public:
    std::vector<std::uint8_t>& bytes() { return m_bytes; }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }

    void writeUint8(std::uint8_t v) { m_bytes.push_back(v); }
    void writeUint16LE(std::uint16_t v) { writeLE(v, 2); }
    void writeUint32LE(std::uint32_t v) { writeLE(v, 4); }
    void writeUint64LE(std::uint64_t v) { writeLE(v, 8); }
    void writeUint16BE(std::uint16_t v) { writeBE(v, 2); }
    void writeUint32BE(std::uint32_t v) { writeBE(v, 4); }
    void writeBytes(std::span<const std::uint8_t> data) {
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    }
    void writeText(std::string_view text) { m_bytes.insert(m_bytes.end(), text.begin(), text.end()); }
    void writeZeros(std::size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }

    // Overwrites a 32-bit field written earlier (chunk sizes known only later).
    void patchUint32LE(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) m_bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void patchUint32BE(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) m_bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
    }

private:
    void writeLE(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void writeBE(std::uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace kelvra
