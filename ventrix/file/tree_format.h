// The on-disk layout of archive tree files: header, member descriptors, the
// level-order hash tree and the collision list, parsed from bytes with every
// table checked against the file's size, and the name lookup over them. Used
// by the archive reader (trees) and by the arcbuild tool's list/extract/verify.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace kelvra::ventrix::file {

inline constexpr std::uint32_t TREEFILE_VERSION = 2;
inline constexpr std::size_t kTreeHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 12;
inline constexpr std::size_t kHashEntrySize = 8;
inline constexpr std::uint32_t kLzMethodBit = 1u << 30;
inline constexpr std::uint32_t kStoredSizeMask = kLzMethodBit - 1;
inline constexpr std::uint32_t kCollisionIndex = 0xFFFFFFFFu;  // -1 in the hash tree

// A compressed member may not claim more than this many bytes per stored byte;
// neither method can expand that far, so a larger claim is a corrupt member
// and is refused before anything is allocated for it.
inline constexpr std::uint64_t kMaxExpansion = 1024;

struct TreeHeader {
    std::uint32_t identifier = 0;
    std::uint32_t version = 0;
    std::uint32_t descriptor_count = 0;
    std::uint32_t descriptor_offset = 0;
    std::uint32_t hash_count = 0;
    std::uint32_t hash_offset = 0;
    std::uint32_t collision_list_size = 0;
    std::uint32_t collision_offset = 0;
};

enum class MemberMethod { Raw, Lz, Dcl };

struct MemberDescriptor {
    std::uint32_t offset = 0;
    std::uint32_t compressed_size = 0;
    std::uint32_t full_size = 0;

    MemberMethod method() const {
        if (compressed_size == full_size) return MemberMethod::Raw;
        return (compressed_size & kLzMethodBit) ? MemberMethod::Lz : MemberMethod::Dcl;
    }
    // Bytes the member occupies in the archive file.
    std::uint32_t storedSize() const {
        return method() == MemberMethod::Raw ? full_size : (compressed_size & kStoredSizeMask);
    }
};

struct HashEntry {
    std::uint32_t hash = 0;
    std::uint32_t index = 0;
};

struct CollisionRecord {
    std::string name;  // the stored bytes, a terminating zero included when stored
    std::uint32_t index = 0;
};

struct TreeTables {
    TreeHeader header;
    std::vector<MemberDescriptor> descriptors;
    std::vector<HashEntry> hashes;
    std::vector<std::uint8_t> collisions;  // the raw collision list
};

const char* describe(MemberMethod method);

kelvra::Result<TreeHeader> parseTreeHeader(std::span<const std::uint8_t> bytes);

// Checks that the header's version is accepted and that every table and every
// member's stored bytes lie inside a file of `fileSize` bytes.
kelvra::Status checkTreeLayout(const TreeHeader& header, std::uint64_t fileSize);
kelvra::Status checkMembersInside(std::span<const MemberDescriptor> descriptors,
                                  std::uint64_t fileSize);

std::vector<MemberDescriptor> parseDescriptors(std::span<const std::uint8_t> bytes);
std::vector<HashEntry> parseHashTree(std::span<const std::uint8_t> bytes);

// The records of a collision list, in order, up to the first one that does not
// fit the list (a malformed tail is ignored; checkTableIndices refuses it).
std::vector<CollisionRecord> parseCollisionList(std::span<const std::uint8_t> bytes);

// Checks that every hash entry names a descriptor (or the collision list,
// which must then exist) and that the collision list is a run of whole records
// each naming a descriptor. An archive failing this is unusable: a lookup in it
// could end at an entry that leads nowhere.
kelvra::Status checkTableIndices(const TreeTables& tables);

// Walks the level-order hash tree; the matching entry, if any.
std::optional<HashEntry> findHash(std::span<const HashEntry> hashes, std::uint32_t hash);

// The descriptor index that `name` (with hash `hash`) finds in these tables.
std::optional<std::uint32_t> findMember(const TreeTables& tables, std::uint32_t hash,
                                        std::string_view name);

// Parses a whole archive held in memory: header, layout checks and tables.
kelvra::Result<TreeTables> parseTreeFile(std::span<const std::uint8_t> file);

// Decodes one member whose stored bytes are `stored` into exactly full_size bytes.
kelvra::Result<std::vector<std::uint8_t>> decodeMember(const MemberDescriptor& descriptor,
                                                      std::span<const std::uint8_t> stored);

}  // namespace kelvra::ventrix::file
