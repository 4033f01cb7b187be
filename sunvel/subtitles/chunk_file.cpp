// The chunk-file layer under the subtitle files: the code behind chunk_file.h.
#include "sunvel/subtitles/chunk_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/base/byte_reader.h"

namespace kelvra::sunvel::subtitles {

namespace {

// Reads errno, so it must be called straight after the failing system call, before anything else
// can change errno.
std::string systemError() { return std::strerror(errno); }

// Returns -1 for a value outside the four modes, which open reports as BadMode.
int openFlags(OpenMode mode) {
    switch (mode) {
    case OpenMode::Create: return O_RDWR | O_CREAT | O_TRUNC;
    case OpenMode::ReadOnly: return O_RDONLY;
    case OpenMode::WriteOnly: return O_WRONLY;
    case OpenMode::ReadWrite: return O_RDWR;
    }
    return -1;
}

// Big-endian, matching readUint32BE in readChunkHeader: 0x12 is stored as 00 00 00 12.
void storeUint32BE(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
}

}  // namespace

ChunkFile::~ChunkFile() {
    if (m_fd >= 0) ::close(m_fd);
}

Error ChunkFile::failure(ChunkFileFailure which, const std::string& detail) const {
    return chunkFileError(which, m_name, detail);
}

Status ChunkFile::open(const std::string& name, OpenMode mode) {
    // A second open on the same object is refused, so the first descriptor is never replaced.
    if (isOpen()) return chunkFileError(ChunkFileFailure::AlreadyOpen, name);
    int flags = openFlags(mode);
    if (flags < 0) return chunkFileError(ChunkFileFailure::BadMode, name);
    // The 0666 permissions are reduced by the process umask when the file is created. O_CLOEXEC
    // keeps the descriptor out of child processes.
    int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        auto which = mode == OpenMode::Create ? ChunkFileFailure::CreateFailed : ChunkFileFailure::OpenFailed;
        return chunkFileError(which, name, systemError());
    }
    struct stat info {};
    // Directories and devices are rejected. st_size becomes m_size, which bounds every read, seek
    // and walk.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return chunkFileError(ChunkFileFailure::OpenFailed, name, "not a regular file");
    }
    // State from any earlier file (chunk, groups, open chunk) is cleared only once the new
    // descriptor is accepted.
    m_fd = fd;
    m_name = name;
    m_mode = mode;
    m_size = static_cast<std::uint64_t>(info.st_size);
    m_pos = 0;
    m_chunk = ChunkHeader{};
    m_groups.clear();
    m_chunkOpen = false;
    return success();
}

Status ChunkFile::close() {
    if (!isOpen()) return failure(ChunkFileFailure::NotOpen);
    int fd = m_fd;
    // m_fd is cleared before ::close, so the object counts as closed even when close fails, and
    // the destructor never closes the descriptor a second time.
    m_fd = -1;
    m_groups.clear();
    m_chunkOpen = false;
    if (::close(fd) != 0) return failure(ChunkFileFailure::CloseFailed, systemError());
    return success();
}

Status ChunkFile::sync() {
    if (!isOpen()) return failure(ChunkFileFailure::NotOpen);
    // An fsync failure is reported as WriteFailed, since the data may not have reached the disk.
    if (::fsync(m_fd) != 0) return failure(ChunkFileFailure::WriteFailed, systemError());
    return success();
}

Status ChunkFile::seek(std::uint64_t position) {
    if (!isOpen()) return failure(ChunkFileFailure::NotOpen);
    // Seeking to exactly the size is allowed, so writing can append there. Seeking beyond it is
    // refused, so a write can never leave a gap.
    if (position > m_size) return failure(ChunkFileFailure::SeekFailed, "beyond the end of the file");
    m_pos = position;
    return success();
}

Result<std::size_t> ChunkFile::read(void* buffer, std::size_t count) {
    if (!isOpen()) return failure(ChunkFileFailure::NotOpen);
    if (m_mode == OpenMode::WriteOnly) return failure(ChunkFileFailure::ReadRefused);
    // The count is clamped to the bytes before m_size: at position 90 in a 100-byte file, a
    // request for 16 reads 10. pread uses explicit offsets, so the descriptor's own offset is
    // never used, and EINTR simply retries.
    std::uint64_t left = m_pos < m_size ? m_size - m_pos : 0;
    if (count > left) count = static_cast<std::size_t>(left);
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(m_fd, out + done, count - done, static_cast<off_t>(m_pos + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure(ChunkFileFailure::ReadFailed, systemError());
        if (n == 0) break;  // the file shrank under us: a short read
        done += static_cast<std::size_t>(n);
    }
    // The position advances only by the bytes actually read.
    m_pos += done;
    return done;
}

Status ChunkFile::checkWritable() const {
    if (!isOpen()) return failure(ChunkFileFailure::NotOpen);
    if (m_mode == OpenMode::ReadOnly) return failure(ChunkFileFailure::WriteRefused);
    return success();
}

// Does no mode check itself; write, patchSize and the chunk writers run checkWritable first. m_pos
// is left alone, which lets patchSize rewrite a size behind the current position. m_size grows
// when the write reaches past the end.
Status ChunkFile::writeAt(std::uint64_t position, const void* buffer, std::size_t count) {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(m_fd, in + done, count - done, static_cast<off_t>(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failure(ChunkFileFailure::WriteFailed, n < 0 ? systemError() : "nothing written");
        done += static_cast<std::size_t>(n);
    }
    if (position + count > m_size) m_size = position + count;
    return success();
}

Status ChunkFile::write(const void* buffer, std::size_t count) {
    if (auto ok = checkWritable(); !ok) return ok;
    if (auto ok = writeAt(m_pos, buffer, count); !ok) return ok;
    m_pos += count;
    return success();
}

std::uint64_t ChunkFile::rangeStart() const {
    // Inside a group, a walk starts after its 12-byte header: "FORM", the size and the form type.
    return m_groups.empty() ? 0 : m_groups.back().start + 12;
}

std::uint64_t ChunkFile::rangeEnd() const {
    if (m_groups.empty()) return m_size;
    std::uint64_t end = m_groups.back().dataEnd();
    // The group's declared end, but never past the file's end, since a cut-short file holds less.
    return end < m_size ? end : m_size;
}

std::uint64_t ChunkFile::dataAvailable(const ChunkHeader& chunk) const {
    // For example, a chunk at 100 with size 50 in a 130-byte file has its data start at 108, and
    // 22 of its bytes are there.
    std::uint64_t data = chunk.start + 8;
    if (data >= m_size) return 0;
    return m_size - data < chunk.size ? m_size - data : chunk.size;
}

Result<bool> ChunkFile::readChunkHeader() {
    if (!isOpen()) return failure(ChunkFileFailure::NotOpen);
    std::uint64_t end = rangeEnd();
    // Fewer than a header's bytes left is the end of the walk, not damage:
    // some writers leave a pad byte or a little slack at the end.
    if (m_pos >= end || end - m_pos < 8) return false;
    std::uint8_t bytes[12];
    std::uint64_t start = m_pos;
    // read advances m_pos, so afterwards m_pos is at the chunk's data, or after the form type for
    // a group.
    auto got = read(bytes, 8);
    if (!got) return got.error();
    if (*got < 8) return failure(ChunkFileFailure::TruncatedHeader, "at offset " + std::to_string(start));
    ByteReader reader(bytes, 8);
    ChunkHeader header;
    header.start = start;
    reader.readInto(header.id.data(), 4);
    // Chunk sizes are big-endian. The reader cannot fail here, because 8 bytes were read.
    header.size = *reader.readUint32BE();
    // Past the file's end is a file cut short, whose readers keep what is
    // there; past the group's own end is a contradiction in the file.
    const std::uint64_t declaredEnd = m_groups.empty() ? UINT64_MAX : m_groups.back().dataEnd();
    // At the top level, declaredEnd is the largest value, so only a group's own end can reject a
    // size.
    if (header.start + 8 + header.size > declaredEnd)
        return failure(ChunkFileFailure::ChunkPastEnd,
                       "chunk '" + toString(header.id) + "' at offset " + std::to_string(start) + " declares " +
                           std::to_string(header.size) + " bytes");
    if (header.isGroup()) {
        // A group's size must at least cover its four-byte form type.
        if (header.size < 4)
            return failure(ChunkFileFailure::TruncatedHeader, "group at offset " + std::to_string(start));
        // A group that the file's end cuts inside its form type keeps the
        // bytes there are; it is cut short like any other chunk.
        auto typeGot = read(header.formType.data(), 4);
        if (!typeGot) return typeGot.error();
    }
    m_chunk = header;
    return true;
}

Result<bool> ChunkFile::walk(Want want, const FourCC& code, bool continueWalk) {
    if (!isOpen()) return failure(ChunkFileFailure::NotOpen);
    // Saved so that a failed or fruitless walk leaves the current chunk and position exactly as
    // they were.
    const ChunkHeader savedChunk = m_chunk;
    const std::uint64_t savedPos = m_pos;
    // A continued walk resumes after the current chunk, whose next() includes the pad: a chunk at
    // 100 with size 5 is followed at 114. Otherwise the walk starts at the innermost group or at
    // the file's start.
    std::uint64_t at = continueWalk ? m_chunk.next() : rangeStart();
    for (;;) {
        if (at > m_size) break;
        m_pos = at;
        auto found = readChunkHeader();
        if (!found) {
            m_chunk = savedChunk;
            m_pos = savedPos;
            return found.error();
        }
        if (!*found) break;
        // A found group is pushed, which enters it, so later walks stay inside it until
        // leaveGroup.
        if (want == Want::Group && m_chunk.isGroup() && m_chunk.formType == code) {
            // The depth limit is checked before the push, so at most kMaxGroupDepth groups are
            // ever entered.
            if (m_groups.size() >= kMaxGroupDepth) {
                m_chunk = savedChunk;
                m_pos = savedPos;
                return failure(ChunkFileFailure::NestingTooDeep);
            }
            m_groups.push_back(ChunkGroup{m_chunk.start, m_chunk.size, m_chunk.next(), m_chunk.formType});
            return true;
        }
        if (want == Want::Chunk && !m_chunk.isGroup() && m_chunk.id == code) return true;
        // Groups that do not match are skipped whole, so a walk never looks inside a nested group.
        at = m_chunk.next();
    }
    m_chunk = savedChunk;
    m_pos = savedPos;
    return false;
}

Result<bool> ChunkFile::findGroup(const FourCC& formType, bool continueWalk) {
    return walk(Want::Group, formType, continueWalk);
}

Result<bool> ChunkFile::findChunk(const FourCC& id, bool continueWalk) {
    return walk(Want::Chunk, id, continueWalk);
}

Status ChunkFile::leaveGroup() {
    if (m_groups.empty()) return failure(ChunkFileFailure::NoGroupToEnd);
    m_groups.pop_back();
    return success();
}

Status ChunkFile::beginChunk(const FourCC& id) {
    if (auto ok = checkWritable(); !ok) return ok;
    // Only one chunk may be open at a time; NoChunkToEnd is reported while another waits for
    // endChunk.
    if (m_chunkOpen) return failure(ChunkFileFailure::NoChunkToEnd);
    // The size field starts as zero, and endChunk patches it once the data is written.
    std::uint8_t header[8] = {};
    std::memcpy(header, id.data(), 4);
    std::uint64_t start = m_pos;
    if (auto ok = write(header, sizeof header); !ok) return ok;
    m_chunkOpen = true;
    m_openChunkStart = start;
    m_chunk = ChunkHeader{id, 0, start, {}};
    return success();
}

Status ChunkFile::patchSize(std::uint64_t start) {
    // The size counts everything after the 8-byte header up to the current position. For a group,
    // that includes its form type and its inner chunks with their pads.
    std::uint64_t size = m_pos - start - 8;
    // The size must fit the 32-bit field.
    if (size > 0xFFFFFFFFu) return failure(ChunkFileFailure::WriteFailed, "chunk larger than 4 GiB");
    std::uint8_t bytes[4];
    storeUint32BE(bytes, static_cast<std::uint32_t>(size));
    return writeAt(start + 4, bytes, 4);
}

Status ChunkFile::padToEven() {
    // The pad is written after the size was patched, so the size leaves it out, as
    // ChunkHeader::next expects.
    if ((m_pos & 1u) == 0) return success();
    const std::uint8_t zero = 0;
    return write(&zero, 1);
}

Status ChunkFile::endChunk() {
    if (auto ok = checkWritable(); !ok) return ok;
    if (!m_chunkOpen) return failure(ChunkFileFailure::NoChunkToEnd);
    m_chunkOpen = false;
    // For example, a chunk begun at 0 with 5 data bytes ends at 13, so its size is 5, and the pad
    // moves the position to 14.
    m_chunk.size = static_cast<std::uint32_t>(m_pos - m_openChunkStart - 8);
    if (auto ok = patchSize(m_openChunkStart); !ok) return ok;
    return padToEven();
}

Status ChunkFile::beginGroup(const FourCC& formType) {
    if (auto ok = checkWritable(); !ok) return ok;
    // A group cannot start inside an open chunk.
    if (m_chunkOpen) return failure(ChunkFileFailure::NoChunkToEnd);
    if (m_groups.size() >= kMaxGroupDepth) return failure(ChunkFileFailure::NestingTooDeep);
    std::uint8_t header[12] = {};
    std::memcpy(header, kFormId.data(), 4);
    std::memcpy(header + 8, formType.data(), 4);
    std::uint64_t start = m_pos;
    if (auto ok = write(header, sizeof header); !ok) return ok;
    // The size 4 pushed here covers only the form type; endGroup takes the real size from the
    // position.
    m_groups.push_back(ChunkGroup{start, 4, start + 12, formType});
    return success();
}

Status ChunkFile::endGroup() {
    if (auto ok = checkWritable(); !ok) return ok;
    if (m_chunkOpen) return failure(ChunkFileFailure::NoChunkToEnd);
    if (m_groups.empty()) return failure(ChunkFileFailure::NoGroupToEnd);
    ChunkGroup group = m_groups.back();
    m_groups.pop_back();
    // For example, a group begun at 0 holding one 5-byte chunk has the chunk run from 12 to 26,
    // pad included. Its size is 26 - 0 - 8 = 18, which is even, so no pad follows.
    if (auto ok = patchSize(group.start); !ok) return ok;
    return padToEven();
}

}  // namespace kelvra::sunvel::subtitles
