// The chunk-file layer under the subtitle files: an open file with a position,
// the current chunk and a stack of entered "FORM" groups, with the walks that
// find groups and chunks and the writers that patch sizes and pads afterwards.
// Used by the subtitle document (load, language switch, save) and by iffsub.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/base/result.h"
#include "sunvel/subtitles/chunk_file_error.h"
#include "sunvel/subtitles/four_cc.h"

namespace kelvra::sunvel::subtitles {

enum class OpenMode {
    Create = 0,     // create or truncate, read and write
    ReadOnly = 1,   // existing file, read only
    WriteOnly = 2,  // existing file, write only
    ReadWrite = 3,  // existing file, read and write
};

struct ChunkHeader {
    FourCC id{};
    std::uint32_t size = 0;
    std::uint64_t start = 0;
    FourCC formType{};  // only for "FORM"
    bool isGroup() const { return id == kFormId; }
    // Offset of the chunk that follows: data plus the pad byte of an odd size.
    std::uint64_t next() const { return start + 8 + size + (size & 1u); }
};

struct ChunkGroup {
    std::uint64_t start = 0;
    std::uint32_t size = 0;
    std::uint64_t end = 0;  // start + 8 + size, plus one when the size is odd
    FourCC formType{};
    std::uint64_t dataEnd() const { return start + 8 + size; }
};

class ChunkFile {
public:
    static constexpr std::size_t kMaxGroupDepth = 16;

    ChunkFile() = default;
    ~ChunkFile();
    ChunkFile(const ChunkFile&) = delete;
    ChunkFile& operator=(const ChunkFile&) = delete;

    Status open(const std::string& name, OpenMode mode);
    Status close();
    // Flushes written data to the disk; a file that is to replace another
    // must be on the disk before it takes the other's name.
    Status sync();

    bool isOpen() const { return m_fd >= 0; }
    const std::string& name() const { return m_name; }
    OpenMode mode() const { return m_mode; }
    std::uint64_t size() const { return m_size; }
    std::uint64_t position() const { return m_pos; }
    Status seek(std::uint64_t position);

    // Reads at most count bytes, never past the end of the file.
    Result<std::size_t> read(void* buffer, std::size_t count);
    Status write(const void* buffer, std::size_t count);

    // Reads the header at the current position; false when the position has
    // reached the end of the innermost entered group (or of the file). A
    // chunk may reach past the end of the file (a copy that stopped early),
    // but not past the end its group declares.
    Result<bool> readChunkHeader();
    // True when the file ends before the chunk's or group's declared end.
    bool isCutShort(const ChunkHeader& chunk) const { return chunk.start + 8 + chunk.size > m_size; }
    bool isCutShort(const ChunkGroup& group) const { return group.dataEnd() > m_size; }
    // The chunk's data bytes that the file holds.
    std::uint64_t dataAvailable(const ChunkHeader& chunk) const;
    Result<bool> findGroup(const FourCC& formType, bool continueWalk);
    Result<bool> findChunk(const FourCC& id, bool continueWalk);
    // Pops the innermost entered group (reading side).
    Status leaveGroup();

    Status beginChunk(const FourCC& id);
    Status endChunk();
    Status beginGroup(const FourCC& formType);
    Status endGroup();

    const ChunkHeader& currentChunk() const { return m_chunk; }
    const std::vector<ChunkGroup>& groups() const { return m_groups; }

private:
    enum class Want { Group, Chunk };
    Result<bool> walk(Want want, const FourCC& code, bool continueWalk);
    std::uint64_t rangeStart() const;
    std::uint64_t rangeEnd() const;
    Status writeAt(std::uint64_t position, const void* buffer, std::size_t count);
    Status patchSize(std::uint64_t start);
    Status padToEven();
    Error failure(ChunkFileFailure which, const std::string& detail = {}) const;
    Status checkWritable() const;

    int m_fd = -1;
    std::string m_name;
    OpenMode m_mode = OpenMode::ReadOnly;
    std::uint64_t m_size = 0;
    std::uint64_t m_pos = 0;
    ChunkHeader m_chunk;
    std::vector<ChunkGroup> m_groups;
    bool m_chunkOpen = false;  // a Begin chunk waits for its End chunk
    std::uint64_t m_openChunkStart = 0;
};

}  // namespace kelvra::sunvel::subtitles
