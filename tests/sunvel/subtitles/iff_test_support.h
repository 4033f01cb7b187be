// Test support for the subtitle tests: a private temporary folder, and an IFF
// writer and reader of their own (written straight from the chunk rules, not
// through the chunk-file layer) so the layer is checked against an
// independent implementation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/base/byte_writer.h"

namespace kelvra::sunvel::subtitles::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    // Names in the folder, sorted.
    std::vector<std::string> listing() const;

private:
    std::filesystem::path m_path;
};

std::vector<std::uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

struct RawChunk {
    std::string id;
    std::vector<std::uint8_t> data;
    bool operator==(const RawChunk&) const = default;
};
// "ENGL (3 bytes: 1 0 0)" in test failure messages.
void PrintTo(const RawChunk& chunk, std::ostream* out);

// Four identifier bytes (byte by byte: GCC 12 misreports a bulk insert into
// an empty vector as an overflow).
void appendId(ByteWriter& out, const std::string& id);
// One chunk: identifier, big-endian size, data, zero pad when odd.
void appendChunk(ByteWriter& out, const std::string& id, const std::vector<std::uint8_t>& data);
// "FORM", size, "LANG", then the chunks.
std::vector<std::uint8_t> makeLangFile(const std::vector<RawChunk>& languages);
// Records as the file stores them: frame LE, length byte, text, zero.
std::vector<std::uint8_t> makeRecords(const std::vector<std::pair<std::uint32_t, std::string>>& records);

// The chunks of the first "FORM"/"LANG" group, or nothing when the bytes do
// not hold one laid out exactly by the rules (sizes, pads, nothing left over).
std::optional<std::vector<RawChunk>> parseLangFile(const std::vector<std::uint8_t>& bytes);

}  // namespace kelvra::sunvel::subtitles::test
