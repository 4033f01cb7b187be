// Test support for the subtitle tests: the code behind iff_test_support.h.
#include "tests/sunvel/subtitles/iff_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

namespace kelvra::sunvel::subtitles::test {

// mkdtemp replaces the XXXXXX in place with a unique name and creates the folder. The constructor
// throws if that fails.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvra-subs-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

// Uses the error_code overloads so cleanup errors are ignored and the destructor never throws.
TempDir::~TempDir() {
    std::error_code ignored;
    // Undo any read-only marks a test left so the folder can go.
    for (auto& entry : std::filesystem::recursive_directory_iterator(m_path, ignored))
        ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
    ::chmod(m_path.c_str(), 0755);
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> TempDir::listing() const {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(m_path)) names.push_back(entry.path().filename().string());
    // Sorted because directory_iterator gives no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Ids shorter than four characters are padded with spaces; only the first four characters are
// used.
void appendId(ByteWriter& out, const std::string& id) {
    for (std::size_t i = 0; i < 4; ++i) out.writeUint8(static_cast<std::uint8_t>(i < id.size() ? id[i] : ' '));
}

void appendChunk(ByteWriter& out, const std::string& id, const std::vector<std::uint8_t>& data) {
    appendId(out, id);
    // The size field counts the data only, never the pad byte.
    out.writeUint32BE(static_cast<std::uint32_t>(data.size()));
    out.writeBytes(data);
    if (data.size() % 2) out.writeUint8(0);
}

// The FORM size is the inner length, which includes "LANG" and each chunk's pad. One 3-byte chunk
// gives 4 + 8 + 3 + 1 = 16, so the file is 24 bytes.
std::vector<std::uint8_t> makeLangFile(const std::vector<RawChunk>& languages) {
    ByteWriter inner;
    appendId(inner, "LANG");
    for (const RawChunk& chunk : languages) appendChunk(inner, chunk.id, chunk.data);
    ByteWriter out;
    appendChunk(out, "FORM", inner.bytes());
    return std::move(out.bytes());
}

std::vector<std::uint8_t> makeRecords(const std::vector<std::pair<std::uint32_t, std::string>>& records) {
    ByteWriter out;
    for (const auto& [frame, text] : records) {
        out.writeUint32LE(frame);
        // The length byte counts the text plus its terminating zero: "Hi" is stored as 3.
        out.writeUint8(static_cast<std::uint8_t>(text.size() + 1));
        for (char c : text) out.writeUint8(static_cast<std::uint8_t>(c));
        out.writeUint8(0);
    }
    return std::move(out.bytes());
}

namespace {

// Big-endian 32-bit value at `at`; the caller must ensure 4 bytes exist there.
std::uint32_t beAt(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

}  // namespace

std::optional<std::vector<RawChunk>> parseLangFile(const std::vector<std::uint8_t>& bytes) {
    // At least 12 bytes are needed for "FORM", the size and the type.
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "FORM") return std::nullopt;
    std::size_t formSize = beAt(bytes, 4);
    std::size_t formEnd = 8 + formSize;
    // The file must end exactly at the group's end plus its pad byte when the size is odd. Nothing
    // may be cut off or left over.
    if (formEnd + (formSize % 2) != bytes.size()) return std::nullopt;
    if (std::string(bytes.begin() + 8, bytes.begin() + 12) != "LANG") return std::nullopt;
    std::vector<RawChunk> chunks;
    std::size_t at = 12;
    while (at < formEnd) {
        // Fewer than 8 remaining bytes cannot hold a chunk header.
        if (formEnd - at < 8) return std::nullopt;
        std::uint32_t size = beAt(bytes, at + 4);
        // The chunk's data must fit inside the group.
        if (at + 8 + size > formEnd) return std::nullopt;
        RawChunk chunk{std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4),
                       std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(at) + 8,
                                                 bytes.begin() + static_cast<long>(at + 8 + size))};
        // An odd-sized chunk needs a pad byte inside the group, and that byte must be zero.
        if (size % 2 && (at + 8 + size >= formEnd || bytes[at + 8 + size] != 0)) return std::nullopt;
        chunks.push_back(std::move(chunk));
        // Advances past the header, the data and the pad.
        at += 8 + size + size % 2;
    }
    if (at != formEnd) return std::nullopt;
    return chunks;
}

// Used by gtest to print a RawChunk in failure messages. Bytes are printed in hex, then the stream
// is switched back to decimal.
void PrintTo(const RawChunk& chunk, std::ostream* out) {
    *out << chunk.id << " (" << chunk.data.size() << " bytes:";
    for (std::uint8_t b : chunk.data) *out << ' ' << std::hex << int(b) << std::dec;
    *out << ')';
}

}  // namespace kelvra::sunvel::subtitles::test
