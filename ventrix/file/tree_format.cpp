// Parsing and lookup for archive tree files. Every read goes through a bounds
// check against the table it belongs to, whatever the file claims.
#include "ventrix/file/tree_format.h"

#include <new>

#include "common/base/byte_reader.h"
#include "ventrix/comprsn/imp_d.h"

namespace kelvra::ventrix::file {
namespace {

// Describes a range by its start and its end just past the last byte, e.g. offset 16 and size 8
// give "bytes 16 to 24".
std::string span(std::uint64_t offset, std::uint64_t size) {
    return "bytes " + std::to_string(offset) + " to " + std::to_string(offset + size);
}

kelvra::Status checkInside(const char* what, std::uint64_t offset, std::uint64_t size,
                           std::uint64_t fileSize) {
    // Never adds offset and size. The offset is tested first, then the size against the room left,
    // so a huge size cannot wrap. For example, offset 10 and size 30 in a 32-byte file fail
    // because 30 > 22.
    if (offset > fileSize || size > fileSize - offset)
        return kelvra::makeError(std::string(what) + " (" + span(offset, size) +
                                 ") lies outside the file of " + std::to_string(fileSize) +
                                 " bytes");
    return kelvra::success();
}

// The C library's bounded comparison of the stored name with the sought one:
// equal when the first n bytes agree, stopping early at a zero in both.
bool storedNameMatches(std::span<const std::uint8_t> stored, std::string_view sought) {
    // The stored length bounds the loop. Positions past the end of sought compare against zero.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto want = i < sought.size() ? static_cast<std::uint8_t>(sought[i]) : 0;
        if (stored[i] != want) return false;
        // Stops at a zero present in both names. For example, stored "ab\0x" matches sought "ab"
        // at position 2, and the x is never read.
        if (want == 0) return true;
    }
    // Running off the stored bytes with all equal also matches, so stored "ab" matches sought
    // "abc".
    return true;
}

// Visits collision records in order until `visit` returns true or a record
// does not fit in the list.
template <typename Visit>
void forEachCollision(std::span<const std::uint8_t> list, Visit visit) {
    // Each record is one length byte, that many name bytes, then a four-byte little-endian member
    // index.
    kelvra::ByteReader reader(list);
    while (!reader.atEnd()) {
        const auto length = reader.readUint8();
        // A length of zero or one with the top bit set ends the walk, so usable names are 1 to 127
        // bytes long.
        if (!length || static_cast<std::int8_t>(*length) <= 0) return;
        const auto name = reader.readBytes(*length);
        if (!name) return;
        const auto index = reader.readUint32LE();
        if (!index) return;
        // A true result from visit stops the walk at this record.
        if (visit(*name, *index)) return;
    }
}

}  // namespace

// Covers every enumerator. "?" is returned only for a value outside the enum.
const char* describe(MemberMethod method) {
    switch (method) {
    case MemberMethod::Raw: return "raw";
    case MemberMethod::Lz: return "lz";
    case MemberMethod::Dcl: return "dcl";
    }
    return "?";
}

kelvra::Result<TreeHeader> parseTreeHeader(std::span<const std::uint8_t> bytes) {
    // The header is eight little-endian 32-bit fields at offsets 0 through 28.
    if (bytes.size() < kTreeHeaderSize)
        return kelvra::makeError("the header is " + std::to_string(bytes.size()) +
                                 " bytes, not 32");
    const std::uint8_t* p = bytes.data();
    TreeHeader header;
    header.identifier = kelvra::loadUint32LE(p + 0);
    header.version = kelvra::loadUint32LE(p + 4);
    header.descriptor_count = kelvra::loadUint32LE(p + 8);
    header.descriptor_offset = kelvra::loadUint32LE(p + 12);
    header.hash_count = kelvra::loadUint32LE(p + 16);
    header.hash_offset = kelvra::loadUint32LE(p + 20);
    header.collision_list_size = kelvra::loadUint32LE(p + 24);
    header.collision_offset = kelvra::loadUint32LE(p + 28);
    return header;
}

kelvra::Status checkTreeLayout(const TreeHeader& header, std::uint64_t fileSize) {
    // Versions up to and including TREEFILE_VERSION are accepted. The identifier field is not
    // checked here.
    if (header.version > TREEFILE_VERSION)
        return kelvra::makeError("version " + std::to_string(header.version) +
                                 " is newer than " + std::to_string(TREEFILE_VERSION));
    auto status = checkInside("the descriptor table", header.descriptor_offset,
                              std::uint64_t{header.descriptor_count} * kDescriptorSize, fileSize);
    if (!status) return status;
    status = checkInside("the hash tree", header.hash_offset,
                         std::uint64_t{header.hash_count} * kHashEntrySize, fileSize);
    if (!status) return status;
    // An empty collision list skips the check, so its offset is never examined.
    if (header.collision_list_size != 0)
        return checkInside("the collision list", header.collision_offset,
                           header.collision_list_size, fileSize);
    return kelvra::success();
}

kelvra::Status checkMembersInside(std::span<const MemberDescriptor> descriptors,
                                  std::uint64_t fileSize) {
    // Members are checked in index order, and the first one whose stored bytes leave the file is
    // reported.
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        const MemberDescriptor& d = descriptors[i];
        const std::string what = "member " + std::to_string(i);
        auto status = checkInside(what.c_str(), d.offset, d.storedSize(), fileSize);
        if (!status) return status;
    }
    return kelvra::success();
}

std::vector<MemberDescriptor> parseDescriptors(std::span<const std::uint8_t> bytes) {
    // Integer division drops any trailing partial descriptor.
    std::vector<MemberDescriptor> descriptors(bytes.size() / kDescriptorSize);
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        const std::uint8_t* p = bytes.data() + i * kDescriptorSize;
        descriptors[i] = {kelvra::loadUint32LE(p), kelvra::loadUint32LE(p + 4),
                          kelvra::loadUint32LE(p + 8)};
    }
    return descriptors;
}

std::vector<HashEntry> parseHashTree(std::span<const std::uint8_t> bytes) {
    // Each entry holds the hash at offset 0 and the member index at offset 4.
    std::vector<HashEntry> hashes(bytes.size() / kHashEntrySize);
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        const std::uint8_t* p = bytes.data() + i * kHashEntrySize;
        hashes[i] = {kelvra::loadUint32LE(p), kelvra::loadUint32LE(p + 4)};
    }
    return hashes;
}

std::vector<CollisionRecord> parseCollisionList(std::span<const std::uint8_t> bytes) {
    std::vector<CollisionRecord> records;
    // The lambda always returns false, so every well-formed record is kept. Parsing ends silently
    // at the first record that is malformed.
    forEachCollision(bytes, [&](std::span<const std::uint8_t> name, std::uint32_t index) {
        records.push_back({std::string(name.begin(), name.end()), index});
        return false;
    });
    return records;
}

kelvra::Status checkTableIndices(const TreeTables& tables) {
    const std::size_t count = tables.descriptors.size();
    // The first pass checks every hash entry's index, and the second pass walks the collision
    // records.
    for (std::size_t i = 0; i < tables.hashes.size(); ++i) {
        const std::uint32_t index = tables.hashes[i].index;
        // kCollisionIndex means the member is found by name in the collision list, so the list
        // must exist.
        if (index == kCollisionIndex) {
            if (tables.collisions.empty())
                return kelvra::makeError("hash entry " + std::to_string(i) +
                                         " is shared but there is no collision list");
        } else if (index >= count) {
            return kelvra::makeError("hash entry " + std::to_string(i) + " names member " +
                                     std::to_string(index) + " of " + std::to_string(count));
        }
    }
    kelvra::ByteReader reader(tables.collisions);
    // Same record layout as forEachCollision, but here any malformed record is an error instead of
    // the end of the walk.
    for (std::size_t record = 0; !reader.atEnd(); ++record) {
        const std::string where = "collision record " + std::to_string(record);
        const auto length = reader.readUint8();
        if (!length || static_cast<std::int8_t>(*length) <= 0)
            return kelvra::makeError(where + " has a name length of " +
                                     std::to_string(static_cast<std::int8_t>(length.value_or(0))));
        if (!reader.readBytes(*length)) return kelvra::makeError(where + " runs past the list");
        const auto index = reader.readUint32LE();
        if (!index) return kelvra::makeError(where + " runs past the list");
        if (*index >= count)
            return kelvra::makeError(where + " names member " + std::to_string(*index) + " of " +
                                     std::to_string(count));
    }
    return kelvra::success();
}

std::optional<HashEntry> findHash(std::span<const HashEntry> hashes, std::uint32_t hash) {
    // i moves to child 2i + 1 or 2i + 2; the step s is always i + 1.
    std::uint64_t i = 0;
    std::uint64_t step = 1;
    // An index past the array means the search left the tree, and the result is nullopt.
    while (i < hashes.size()) {
        const HashEntry& entry = hashes[i];
        if (entry.hash == hash) return entry;
        if (entry.hash > hash) {
            i += step;
            step *= 2;
        } else {
            i += step + 1;
            step = 2 * step + 1;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> findMember(const TreeTables& tables, std::uint32_t hash,
                                        std::string_view name) {
    // A hash entry with a real index gives the member directly. A shared entry falls back to a
    // search by name through the collision list.
    const auto entry = findHash(tables.hashes, hash);
    if (!entry) return std::nullopt;
    std::optional<std::uint32_t> found;
    if (entry->index != kCollisionIndex) {
        found = entry->index;
    } else {
        forEachCollision(tables.collisions,
                         [&](std::span<const std::uint8_t> stored, std::uint32_t index) {
                             // The first record whose stored name matches wins. If none matches,
                             // found stays empty.
                             if (!storedNameMatches(stored, name)) return false;
                             found = index;
                             return true;
                         });
    }
    // The index is checked against the descriptor count here as well, so a caller never gets an
    // index outside the table, whatever the tables passed.
    if (found && *found >= tables.descriptors.size()) return std::nullopt;
    return found;
}

// The steps run in order: parse the header, check every table against the file size, slice the
// tables, then check members and indices. The subspans are in range only because checkTreeLayout
// ran first.
kelvra::Result<TreeTables> parseTreeFile(std::span<const std::uint8_t> file) {
    auto header = parseTreeHeader(file);
    if (!header) return header.error();
    if (auto status = checkTreeLayout(*header, file.size()); !status) return status.error();
    TreeTables tables;
    tables.header = *header;
    tables.descriptors = parseDescriptors(
        file.subspan(header->descriptor_offset, header->descriptor_count * kDescriptorSize));
    tables.hashes =
        parseHashTree(file.subspan(header->hash_offset, header->hash_count * kHashEntrySize));
    // With no collision list, tables.collisions stays empty, which checkTableIndices treats as
    // having no shared entries.
    if (header->collision_list_size != 0) {
        const auto list = file.subspan(header->collision_offset, header->collision_list_size);
        tables.collisions.assign(list.begin(), list.end());
    }
    // Member ranges can be checked only after the descriptors are parsed, and indices only after
    // all three tables exist.
    if (auto status = checkMembersInside(tables.descriptors, file.size()); !status)
        return status.error();
    if (auto status = checkTableIndices(tables); !status) return status.error();
    return tables;
}

kelvra::Result<std::vector<std::uint8_t>> decodeMember(const MemberDescriptor& descriptor,
                                                      std::span<const std::uint8_t> stored) {
    const MemberMethod method = descriptor.method();
    // The caller must supply exactly storedSize bytes. A short read is reported with both counts.
    if (stored.size() != descriptor.storedSize())
        return kelvra::makeError("only " + std::to_string(stored.size()) + " of " +
                                 std::to_string(descriptor.storedSize()) +
                                 " stored bytes could be read");
    // Raw members are returned as the stored bytes, and full_size is not consulted.
    if (method == MemberMethod::Raw) return std::vector<std::uint8_t>(stored.begin(), stored.end());
    // Caps the claimed size at storedSize times kMaxExpansion, computed in 64 bits, before any
    // memory is reserved for it.
    if (descriptor.full_size > std::uint64_t{descriptor.storedSize()} * kMaxExpansion)
        return kelvra::makeError("claims " + std::to_string(descriptor.full_size) + " bytes from " +
                                 std::to_string(stored.size()) + " stored bytes");

    std::vector<std::uint8_t> contents;
    try {
        // An allocation failure is caught and returned as an error, not thrown.
        contents.resize(descriptor.full_size);
    } catch (const std::bad_alloc&) {
        return kelvra::makeError("no memory for " + std::to_string(descriptor.full_size) +
                                 " bytes");
    }
    // Raw was handled above, so any method other than Lz goes to the DCL decoder.
    const std::size_t produced = method == MemberMethod::Lz
                                     ? comprsn::lz_decode(contents, stored)
                                     : comprsn::dcl_decode(contents, stored);
    // Both decoders return 0 on failure, so a failed decode reports "decodes to 0 bytes". A
    // partial or oversized result fails the same check.
    if (produced != descriptor.full_size)
        return kelvra::makeError(std::string(describe(method)) + " data decodes to " +
                                 std::to_string(produced) + " bytes, not " +
                                 std::to_string(descriptor.full_size));
    return contents;
}

}  // namespace kelvra::ventrix::file
