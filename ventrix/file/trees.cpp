// The search list of archives and the TFDescriptors handle table. Raw members
// are read straight from the archive file, sharing its one file position: the
// archive remembers which handle moved it last (current_handle), and another
// handle moves it back to its own saved position before it acts.
#include "ventrix/file/trees.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "ventrix/file/tree_format.h"
#include "ventrix/file/tree_hash.h"

namespace kelvra::ventrix::file {
namespace {

// Deleter for FilePtr, so an archive's file is closed whenever its TreeFile is destroyed,
// including when tree_add gives up on it partway.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct TreeFile {
    std::string path;
    FilePtr file;
    std::uint64_t fileSize = 0;
    // moveTo compares against this to skip a seek; a failed seek or a short read sets it back to
    // -1, so the next move always seeks.
    std::int64_t filePosition = -1;  // where the file stands; -1 when unknown
    // The handle whose reads or seeks last moved the file; activate compares against it to know
    // when the shared position must be restored.
    int current_handle = NULL_TREE_HANDLE;
    TreeTables tables;
};

enum class HandleKind { Memory = 1, Raw = 4 };

// One slot of the handle table; a default-constructed block is a closed slot, which tree_close and
// tree_close_all rely on.
struct FileControlBlock {
    bool in_use = false;
    TreeFile* archive = nullptr;
    HandleKind kind = HandleKind::Memory;
    std::int64_t start = 0;     // raw: the member's offset in the archive
    std::int64_t size = 0;      // the member's full size
    std::int64_t position = 0;  // memory: offset in data; raw: absolute file position
    bool atEnd = false;
    std::vector<std::uint8_t> data;  // memory: the decompressed copy
};

struct TreeState {
    // Held through unique_ptr so each TreeFile keeps its address when the vector grows, since
    // FileControlBlock::archive points at it.
    std::vector<std::unique_ptr<TreeFile>> archives;
    std::array<FileControlBlock, MAX_OPEN_TREE_ENTRIES> TFDescriptors;
    std::vector<std::string> problems;
};

// Created on first use and shared by every function here: one handle table, one search list and
// one problem list per process.
TreeState& state() {
    static TreeState instance;
    return instance;
}

// Returns the stored text so fail builds its error from exactly the message that tree_problems()
// will show.
std::string recordProblem(const std::string& where, const std::string& why) {
    state().problems.push_back(where + ": " + why);
    return state().problems.back();
}

kelvra::Status fail(const std::string& where, const std::string& why) {
    return kelvra::makeError(recordProblem(where, why));
}

// Skips the seek when the cached position already matches; a negative position or a failed seek
// leaves the position unknown and returns false.
bool moveTo(TreeFile& archive, std::int64_t position) {
    if (archive.filePosition == position) return true;
    if (position < 0 || fseeko(archive.file.get(), static_cast<off_t>(position), SEEK_SET) != 0) {
        archive.filePosition = -1;
        return false;
    }
    archive.filePosition = position;
    return true;
}

// Reads up to `count` bytes at the archive's current position.
std::size_t readAt(TreeFile& archive, std::int64_t position, void* buffer, std::size_t count) {
    if (!moveTo(archive, position)) return 0;
    const std::size_t got = std::fread(buffer, 1, count, archive.file.get());
    // After a short read the stream's position is not trusted, so it is marked unknown rather than
    // advanced by the bytes got.
    archive.filePosition = got == count ? position + static_cast<std::int64_t>(got) : -1;
    return got;
}

// Sizes come from header fields and can be large, so a failed allocation becomes an error naming
// the table instead of an exception.
kelvra::Result<std::vector<std::uint8_t>> readTable(TreeFile& archive, std::uint32_t offset,
                                                    std::uint64_t size, const char* what) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return kelvra::makeError(std::string("no memory for ") + what);
    }
    if (readAt(archive, offset, bytes.data(), bytes.size()) != bytes.size())
        return kelvra::makeError(std::string(what) + " cannot be read in full");
    return bytes;
}

kelvra::Status readTables(TreeFile& archive) {
    std::uint8_t headerBytes[kTreeHeaderSize];
    // The header is parsed from only the bytes actually read, so a file shorter than
    // kTreeHeaderSize reaches parseTreeHeader as a short span.
    const std::size_t got = readAt(archive, 0, headerBytes, sizeof headerBytes);
    auto header = parseTreeHeader(std::span<const std::uint8_t>(headerBytes, got));
    if (!header) return header.error();
    // The layout check runs before any table is read, so the offsets and sizes used below already
    // lie inside the file.
    if (auto status = checkTreeLayout(*header, archive.fileSize); !status) return status;

    TreeTables& tables = archive.tables;
    tables.header = *header;
    // Counts are widened to 64 bits before multiplying: 0x20000000 descriptors times 12 bytes
    // would wrap in 32 bits.
    auto descriptors = readTable(archive, header->descriptor_offset,
                                 std::uint64_t{header->descriptor_count} * kDescriptorSize,
                                 "the descriptor table");
    if (!descriptors) return descriptors.error();
    tables.descriptors = parseDescriptors(*descriptors);
    auto hashes = readTable(archive, header->hash_offset,
                            std::uint64_t{header->hash_count} * kHashEntrySize, "the hash tree");
    if (!hashes) return hashes.error();
    tables.hashes = parseHashTree(*hashes);
    // With no collision list nothing is read and tables.collisions stays empty.
    if (header->collision_list_size != 0) {
        auto list = readTable(archive, header->collision_offset, header->collision_list_size,
                              "the collision list");
        if (!list) return list.error();
        tables.collisions = std::move(*list);
    }
    // Member bounds can only be checked once descriptors are parsed, and the index check needs all
    // three tables, so it comes last.
    if (auto status = checkMembersInside(tables.descriptors, archive.fileSize); !status)
        return status;
    return checkTableIndices(tables);
}

// Null for an out-of-range handle or a closed slot, so each entry point rejects both with one
// test.
FileControlBlock* openBlock(int handle) {
    if (handle < 0 || handle >= MAX_OPEN_TREE_ENTRIES) return nullptr;
    FileControlBlock& block = state().TFDescriptors[static_cast<std::size_t>(handle)];
    return block.in_use ? &block : nullptr;
}

// Makes `handle` its archive's current handle, moving the shared file back to
// this handle's position when another handle moved it.
FileControlBlock* activate(int handle) {
    FileControlBlock* block = openBlock(handle);
    if (!block) return nullptr;
    TreeFile& archive = *block->archive;
    if (archive.current_handle != handle) {
        // Only raw handles read through the file; a memory handle holds its whole member, so it
        // just takes over as current.
        if (block->kind == HandleKind::Raw) moveTo(archive, block->position);
        archive.current_handle = handle;
    }
    return block;
}

// Linear scan giving the lowest free slot, or NULL_TREE_HANDLE when all MAX_OPEN_TREE_ENTRIES are
// in use.
int freeHandle() {
    auto& table = state().TFDescriptors;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!table[i].in_use) return static_cast<int>(i);
    return NULL_TREE_HANDLE;
}

// Expects `index` within the archive's descriptors; tree_open_index checks it, and tree_open
// passes what findMember returned.
int openMember(TreeFile& archive, std::uint32_t index) {
    const int handle = freeHandle();
    if (handle == NULL_TREE_HANDLE) return NULL_TREE_HANDLE;
    const MemberDescriptor& descriptor = archive.tables.descriptors[index];
    // The block is built apart from the table and stored only on success, so a member that fails
    // to decode leaves the slot free.
    FileControlBlock block;
    block.archive = &archive;
    block.size = descriptor.full_size;

    if (descriptor.method() == MemberMethod::Raw) {
        // A raw member stays in the archive: start and position are absolute file offsets, so
        // reading begins at the member's first byte.
        block.kind = HandleKind::Raw;
        block.start = descriptor.offset;
        block.position = descriptor.offset;
        moveTo(archive, descriptor.offset);
    } else {
        auto stored = readTable(archive, descriptor.offset, descriptor.storedSize(),
                                "the stored bytes");
        // A read failure is folded into the same result as a decode failure, so the one branch
        // below records and refuses both.
        auto contents = stored ? decodeMember(descriptor, *stored)
                               : kelvra::Result<std::vector<std::uint8_t>>(stored.error());
        if (!contents) {
            recordProblem(archive.path, "member " + std::to_string(index) +
                                            " is corrupt: " + contents.error().message);
            return NULL_TREE_HANDLE;
        }
        block.kind = HandleKind::Memory;
        block.data = std::move(*contents);
    }
    block.in_use = true;
    state().TFDescriptors[static_cast<std::size_t>(handle)] = std::move(block);
    // Both paths moved the shared file, so the new handle becomes current; a handle that moved it
    // before seeks back through activate.
    archive.current_handle = handle;
    return handle;
}

std::size_t readMemory(FileControlBlock& block, void* buffer, std::size_t count) {
    // A negative position reads nothing without marking the end; a position at or past size marks
    // it, so later reads stop at the atEnd test in tree_read.
    if (block.position < 0 || block.position >= block.size) {
        if (block.position >= block.size) block.atEnd = true;
        return 0;
    }
    std::size_t take = count;
    const auto remaining = static_cast<std::size_t>(block.size - block.position);
    // Example: size 10, position 8, count 5 gives take 2, position 10 and atEnd set.
    if (remaining < count) {
        take = remaining;
        block.atEnd = true;
    }
    std::memcpy(buffer, block.data.data() + block.position, take);
    block.position += static_cast<std::int64_t>(take);
    return take;
}

std::size_t readRaw(FileControlBlock& block, void* buffer, std::size_t count) {
    const std::int64_t end = block.start + block.size;
    // The window is [start, start + size) in file offsets: start 100, size 50, position 140 and
    // count 20 read 10 bytes and set atEnd.
    if (block.position < block.start || block.position >= end) {
        if (block.position >= end) block.atEnd = true;
        return 0;
    }
    std::size_t take = count;
    const auto remaining = static_cast<std::size_t>(end - block.position);
    if (remaining < count) {
        take = remaining;
        block.atEnd = true;
    }
    const std::size_t got = readAt(*block.archive, block.position, buffer, take);
    // Advances by what was really read, which can be less than take if the file ends early.
    block.position += static_cast<std::int64_t>(got);
    return got;
}

}  // namespace

kelvra::Status tree_add(const std::filesystem::path& path) {
    auto archive = std::make_unique<TreeFile>();
    archive->path = path.string();
    archive->file.reset(std::fopen(path.c_str(), "rb"));
    if (!archive->file)
        return fail(archive->path, "cannot be opened: " + std::string(std::strerror(errno)));
    // The size comes from seeking to the end and asking the position; that leaves the file at its
    // end, so the cached position is marked unknown below.
    if (fseeko(archive->file.get(), 0, SEEK_END) != 0) return fail(archive->path, "cannot be sized");
    const off_t size = ftello(archive->file.get());
    if (size < 0) return fail(archive->path, "cannot be sized");
    archive->fileSize = static_cast<std::uint64_t>(size);
    archive->filePosition = -1;
    // The archive joins the search list only after every table is read and checked; on failure the
    // unique_ptr closes the file.
    if (auto status = readTables(*archive); !status)
        return fail(archive->path, "not a usable archive tree file: " + status.error().message);
    state().archives.push_back(std::move(archive));
    return kelvra::success();
}

// A member that is found but cannot be decoded does not end the search: the
// name is tried in the archives after it, so a damaged archive never hides a
// good one added later.
int tree_open(std::string_view name) {
    // When every handle is taken no archive is searched, since no member could be opened anyway.
    if (freeHandle() == NULL_TREE_HANDLE) return NULL_TREE_HANDLE;
    // The hash is computed once and used against each archive's tables.
    const std::uint32_t hash = tree_hash(name);
    for (auto& archive : state().archives) {
        const auto index = findMember(archive->tables, hash, name);
        if (!index) continue;
        const int handle = openMember(*archive, *index);
        if (handle != NULL_TREE_HANDLE) return handle;
    }
    return NULL_TREE_HANDLE;
}

int tree_open_index(std::size_t archive, std::uint32_t descriptor) {
    auto& archives = state().archives;
    if (archive >= archives.size() || descriptor >= archives[archive]->tables.descriptors.size())
        return NULL_TREE_HANDLE;
    return openMember(*archives[archive], descriptor);
}

int tree_seek(int handle, std::int64_t offset, int wherefrom) {
    FileControlBlock* block = activate(handle);
    if (!block) return -1;
    const bool raw = block->kind == HandleKind::Raw;
    std::int64_t base = 0;
    switch (wherefrom) {
    // For a raw handle positions are absolute, so set and end are measured from the member's
    // start: start 1000, size 200, offset 50 from kSeekSet gives 1050, which tree_tell reports as
    // 50.
    case kSeekSet: base = raw ? block->start : 0; break;
    case kSeekCur: base = block->position; break;
    case kSeekEnd: base = (raw ? block->start : 0) + block->size; break;
    default: return -1;
    }
    std::int64_t target = 0;
    // Only overflow of the 64-bit sum is refused; any other target is accepted and checked by the
    // reads.
    if (__builtin_add_overflow(base, offset, &target)) return -1;
    // A seek clears the end mark, so reading after seeking back works again.
    block->atEnd = false;
    block->position = target;
    if (raw) moveTo(*block->archive, target);
    return 0;
}

std::int64_t tree_tell(int handle) {
    FileControlBlock* block = activate(handle);
    if (!block) return -1;
    // Converts a raw handle's absolute file position back to an offset within the member.
    return block->kind == HandleKind::Raw ? block->position - block->start : block->position;
}

std::size_t tree_read(void* buffer, std::size_t count, int handle) {
    FileControlBlock* block = activate(handle);
    // A zero count or an end already reached returns 0 before either reader runs.
    if (!block || count == 0 || block->atEnd) return 0;
    return block->kind == HandleKind::Raw ? readRaw(*block, buffer, count)
                                          : readMemory(*block, buffer, count);
}

void tree_close(int handle) {
    FileControlBlock* block = openBlock(handle);
    // Resetting the block drops its decoded data and marks the slot free.
    if (block) *block = FileControlBlock{};
}

void tree_close_all() {
    TreeState& s = state();
    // Handles are cleared before the archives they point at are destroyed; destroying each
    // TreeFile closes its file.
    for (auto& block : s.TFDescriptors) block = FileControlBlock{};
    s.archives.clear();
    s.problems.clear();
}

std::size_t tree_archive_count() { return state().archives.size(); }

std::size_t tree_member_count(std::size_t archive) {
    auto& archives = state().archives;
    // 0 for a position outside the search list.
    return archive < archives.size() ? archives[archive]->tables.descriptors.size() : 0;
}

const std::vector<std::string>& tree_problems() { return state().problems; }

}  // namespace kelvra::ventrix::file
