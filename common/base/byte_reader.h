// Bounds-checked reading of binary data with the byte order in every call's
// name. A read that would pass the end returns false (or an empty optional)
// and leaves the position where it was; nothing is ever read outside the span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

namespace kelvra {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : m_data(data) {}
    ByteReader(const void* data, std::size_t size)
        : m_data(static_cast<const std::uint8_t*>(data), size) {}

    std::size_t size() const { return m_data.size(); }
    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos == m_data.size(); }
    std::span<const std::uint8_t> data() const { return m_data; }

    bool seek(std::size_t position) {
        if (position > m_data.size()) return false;
        m_pos = position;
        return true;
    }
    bool skip(std::size_t count) {
        if (count > remaining()) return false;
        m_pos += count;
        return true;
    }

    std::optional<std::uint8_t> readUint8() {
        if (remaining() < 1) return std::nullopt;
        return m_data[m_pos++];
    }
    std::optional<std::uint16_t> readUint16LE() { return readLE<std::uint16_t>(); }
    std::optional<std::uint32_t> readUint32LE() { return readLE<std::uint32_t>(); }
    std::optional<std::uint64_t> readUint64LE() { return readLE<std::uint64_t>(); }
    std::optional<std::int16_t> readInt16LE() { return readLE<std::int16_t>(); }
    std::optional<std::int32_t> readInt32LE() { return readLE<std::int32_t>(); }
    std::optional<std::uint16_t> readUint16BE() { return readBE<std::uint16_t>(); }
    std::optional<std::uint32_t> readUint32BE() { return readBE<std::uint32_t>(); }

    // The next count bytes as a view into the data, or nothing when fewer remain.
    std::optional<std::span<const std::uint8_t>> readBytes(std::size_t count) {
        if (count > remaining()) return std::nullopt;
        auto view = m_data.subspan(m_pos, count);
        m_pos += count;
        return view;
    }
    bool readInto(void* out, std::size_t count) {
        if (count > remaining()) return false;
        std::memcpy(out, m_data.data() + m_pos, count);
        m_pos += count;
        return true;
    }
    // A four-character code as text.
    std::optional<std::string> readFourCC() {
        auto bytes = readBytes(4);
        if (!bytes) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(bytes->data()), 4);
    }

private:
    template <typename T>
    std::optional<T> readLE() {
        if (remaining() < sizeof(T)) return std::nullopt;
        std::make_unsigned_t<T> v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<std::make_unsigned_t<T>>(m_data[m_pos + i]) << (8 * i);
        m_pos += sizeof(T);
        return static_cast<T>(v);
    }
    template <typename T>
    std::optional<T> readBE() {
        if (remaining() < sizeof(T)) return std::nullopt;
        std::make_unsigned_t<T> v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v = static_cast<std::make_unsigned_t<T>>((v << 8) | m_data[m_pos + i]);
        m_pos += sizeof(T);
        return static_cast<T>(v);
    }

    std::span<const std::uint8_t> m_data;
    std::size_t m_pos = 0;
};

// Little- and big-endian stores and loads on raw memory, for writers and for
// callers that have already checked the bounds.
inline std::uint16_t loadUint16LE(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t loadUint32LE(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint32_t loadUint32BE(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
inline void storeUint16LE(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void storeUint32LE(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace kelvra
