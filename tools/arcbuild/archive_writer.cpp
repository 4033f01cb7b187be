// The archive writer. Layout: header, descriptor table, hash tree, collision
// list, then the stored bytes of each distinct content in input order, the
// names member last. Colliding names are
// stored with a terminating zero so that the reader's bounded comparison
// matches whole names only, never a prefix.
#include "tools/arcbuild/archive_writer.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "common/base/byte_writer.h"
#include "common/lz/lz.h"
#include "tools/arcbuild/names_member.h"
#include "ventrix/comprsn/imp_d.h"
#include "ventrix/file/tree_hash.h"

namespace kelvra::tools::arcbuild {
namespace {

using ventrix::file::MemberDescriptor;

// Checked against member names before any table is built: 126 bytes of name plus the terminating
// zero makes at most 127, so the length byte written for a colliding name stays below 128.
constexpr std::uint32_t kIdentifier = 0x45455254;  // "TREE"
constexpr std::size_t kMaxCollisionNameLength = 126;  // plus its zero, at most 127

// A raw member has equal stored and full sizes, which is how the reader tells it apart. The offset
// is left at 0 here and set by buildArchive once the layout is known.
PackedMember rawMember(const MemberInput& member, std::string note = {}) {
    PackedMember packed;
    const auto size = static_cast<std::uint32_t>(member.data.size());
    packed.descriptor = {0, size, size};
    packed.stored = member.data;
    packed.note = std::move(note);
    return packed;
}

// The LZ stream is decoded back into a buffer of the original size and compared byte for byte. The
// member is offered only if both the decoded length and the contents match exactly.
std::optional<PackedMember> lzMember(const MemberInput& member) {
    std::vector<std::uint8_t> stored = kelvra::lz::pack(member.data);
    std::vector<std::uint8_t> check(member.data.size());
    if (ventrix::comprsn::lz_decode(check, stored) != member.data.size() || check != member.data)
        return std::nullopt;
    PackedMember packed;
    // The LZ method is marked by setting kLzMethodBit in the stored-size field. The full size
    // stays separate, so the reader can size its output buffer.
    packed.descriptor = {0, static_cast<std::uint32_t>(stored.size()) | ventrix::file::kLzMethodBit,
                         static_cast<std::uint32_t>(member.data.size())};
    packed.stored = std::move(stored);
    return packed;
}

// A DCL member must explode back to its data, and its stored size must differ
// from its full size or the reader takes it for a raw member.
std::optional<PackedMember> dclMember(const MemberInput& member,
                                      const ventrix::comprsn::DclEncodeOptions& options) {
    auto stored = ventrix::comprsn::dcl_encode(member.data, options);
    // A failed encode and a stream of exactly the data's length are both rejected before any
    // decoding is attempted.
    if (!stored || stored->size() == member.data.size()) return std::nullopt;
    std::vector<std::uint8_t> check(member.data.size());
    if (ventrix::comprsn::dcl_decode(check, *stored) != member.data.size() || check != member.data)
        return std::nullopt;
    PackedMember packed;
    packed.descriptor = {0, static_cast<std::uint32_t>(stored->size()),
                         static_cast<std::uint32_t>(member.data.size())};
    packed.stored = std::move(*stored);
    return packed;
}

// Raw is the baseline. A candidate replaces the best so far only when it is strictly smaller, so
// ties keep the earlier one: raw first, then LZ, then binary DCL, then ASCII DCL.
PackedMember smallestMember(const MemberInput& member) {
    PackedMember best = rawMember(member);
    auto consider = [&best](std::optional<PackedMember> candidate) {
        if (candidate && candidate->stored.size() < best.stored.size()) best = std::move(*candidate);
    };
    consider(lzMember(member));
    using ventrix::comprsn::DclLiteralMode;
    consider(dclMember(member, {DclLiteralMode::Binary, 4096}));
    consider(dclMember(member, {DclLiteralMode::Ascii, 4096}));
    return best;
}

// This is an in-order walk over the implicit tree indices, handing out ascending keys as each node
// is visited, so every left subtree holds smaller keys than its root. For {1,2,3,4} the result is
// {3,2,4,1}: root 3, left child 2 with left child 1, right child 4.
void fillLevelOrder(std::span<const std::uint32_t> ascending, std::vector<std::uint32_t>& tree,
                    std::size_t node, std::size_t& next) {
    // Indices past the end are absent children. This lets the same walk handle trees whose last
    // level is only partly filled.
    if (node >= tree.size()) return;
    fillLevelOrder(ascending, tree, 2 * node + 1, next);
    tree[node] = ascending[next++];
    fillLevelOrder(ascending, tree, 2 * node + 2, next);
}

struct HashTables {
    std::vector<ventrix::file::HashEntry> entries;  // level order
    std::vector<std::uint8_t> collisions;
};

// descriptorOf[i] is the descriptor that member i's name finds.
kelvra::Result<HashTables> buildHashTables(std::span<const MemberInput> members,
                                           std::span<const std::uint32_t> descriptorOf) {
    // A std::map keeps the hashes in ascending order. levelOrder needs that order to produce a
    // valid search tree.
    std::map<std::uint32_t, std::vector<std::uint32_t>> byHash;
    for (std::uint32_t i = 0; i < members.size(); ++i)
        byHash[ventrix::file::tree_hash(members[i].name)].push_back(i);

    HashTables tables;
    kelvra::ByteWriter collisions;
    std::vector<std::uint32_t> hashes;
    std::map<std::uint32_t, std::uint32_t> indexOf;
    for (const auto& [hash, indices] : byHash) {
        hashes.push_back(hash);
        if (indices.size() == 1) {
            // A hash found by exactly one name points straight at that name's descriptor.
            indexOf[hash] = descriptorOf[indices.front()];
            continue;
        }
        // Hashes shared by several names point at the collision sentinel instead. Their names are
        // then matched by text in the collision list.
        indexOf[hash] = ventrix::file::kCollisionIndex;
        for (std::uint32_t index : indices) {
            const std::string& name = members[index].name;
            if (name.size() > kMaxCollisionNameLength)
                return kelvra::makeError("\"" + name + "\" shares its hash with another member "
                                         "and is longer than 126 bytes");
            // Each collision record is a length byte counting the terminating zero, then the name,
            // the zero, and a little-endian 32-bit descriptor index. For "ab" that is 3, 'a', 'b',
            // 0 and four index bytes, eight bytes in all.
            collisions.writeUint8(static_cast<std::uint8_t>(name.size() + 1));
            collisions.writeText(name);
            collisions.writeUint8(0);
            collisions.writeUint32LE(descriptorOf[index]);
        }
    }
    // indexOf holds every hash in hashes, so the lookup never inserts a default entry.
    for (std::uint32_t hash : levelOrder(hashes)) tables.entries.push_back({hash, indexOf[hash]});
    tables.collisions = std::move(collisions.bytes());
    return tables;
}

// Runs on the caller's names only, before the names member is added. The reserved-name check
// therefore never sees arcbuild's own entry.
kelvra::Status checkNames(std::span<const MemberInput> members) {
    std::map<std::string, std::size_t> seen;
    for (const MemberInput& member : members) {
        // The zero byte is refused because the collision list ends each name with one.
        if (member.name.empty() || member.name.find('\0') != std::string::npos)
            return kelvra::makeError("a member name is empty or holds a zero byte");
        if (member.name.find_first_of("\r\n") != std::string::npos)
            return kelvra::makeError("\"" + member.name + "\" holds a line break");
        if (member.name == kNamesMember)
            return kelvra::makeError("\"" + member.name + "\" is the name of arcbuild's own list of names");
        // The map serves only as a set here; a failed emplace means the name was already seen.
        if (!seen.emplace(member.name, 0).second)
            return kelvra::makeError("\"" + member.name + "\" is given twice");
        if (member.data.size() > ventrix::file::kStoredSizeMask)
            return kelvra::makeError("\"" + member.name + "\" is 1 GiB or larger");
    }
    return kelvra::success();
}

}  // namespace

kelvra::Result<PackedMember> packMember(const MemberInput& member) {
    switch (member.method) {
    case MethodChoice::Raw: return rawMember(member);
    case MethodChoice::Smallest: return smallestMember(member);
    case MethodChoice::Lz:
        if (auto packed = lzMember(member)) return std::move(*packed);
        return rawMember(member, "LZ packing did not read back; stored raw");
    case MethodChoice::Dcl:
        if (auto packed = dclMember(member, member.dcl)) return std::move(*packed);
        return rawMember(member, "no DCL stream of it reads back as DCL; stored raw");
    }
    // Reached only for a MethodChoice value outside its four enumerators, since every case of the
    // switch returns.
    return kelvra::makeError("unknown method");
}

// The output has one slot per key. With no keys the tree is empty, and fillLevelOrder returns at
// once.
std::vector<std::uint32_t> levelOrder(std::span<const std::uint32_t> ascending) {
    std::vector<std::uint32_t> tree(ascending.size());
    std::size_t next = 0;
    fillLevelOrder(ascending, tree, 0, next);
    return tree;
}

namespace {

// Which distinct content each member has: descriptorOf[i] for member i, and
// the first member of each distinct content, in input order.
struct SharedContents {
    std::vector<std::uint32_t> descriptorOf;
    std::vector<std::size_t> firstMembers;
};

// Members are keyed by their full contents, viewed in place in member.data. For contents A, B, A
// this gives descriptorOf {0,1,0} and firstMembers {0,1}.
SharedContents findSharedContents(std::span<const MemberInput> members) {
    SharedContents shared;
    std::unordered_map<std::string_view, std::uint32_t> byContents;
    for (const MemberInput& member : members) {
        const std::string_view contents(reinterpret_cast<const char*>(member.data.data()),
                                        member.data.size());
        const auto [it, fresh] =
            byContents.emplace(contents, static_cast<std::uint32_t>(shared.firstMembers.size()));
        // A new content's descriptor number is the current size of firstMembers. The member
        // recorded for it is the index the member is about to take in descriptorOf.
        if (fresh) shared.firstMembers.push_back(shared.descriptorOf.size());
        shared.descriptorOf.push_back(it->second);
    }
    return shared;
}

}  // namespace

kelvra::Result<std::vector<std::uint8_t>> buildArchive(std::span<const MemberInput> inputs,
                                                      const BuildOptions& options,
                                                      BuildSummary* summary) {
    if (auto status = checkNames(inputs); !status) return status.error();
    // withNames copies every input so the names member can be appended last. members then points
    // at this copy, so the copy must live until the archive is written.
    std::vector<MemberInput> withNames;
    std::span<const MemberInput> members = inputs;
    if (options.storeNames) {
        std::vector<std::string> names;
        for (const MemberInput& input : inputs) names.push_back(input.name);
        withNames.assign(inputs.begin(), inputs.end());
        MemberInput list;
        list.name = kNamesMember;
        list.data = namesMemberContents(names);
        withNames.push_back(std::move(list));
        members = withNames;
    }
    const SharedContents shared = findSharedContents(members);
    // The hash tables cover every name, the names member's included. A name whose contents match
    // an earlier member's finds that member's descriptor.
    auto tables = buildHashTables(members, shared.descriptorOf);
    if (!tables) return tables.error();

    BuildSummary local;
    // The summary is optional; without one, results go to a local that is discarded.
    BuildSummary& report = summary ? *summary : local;
    report = {};
    std::vector<PackedMember> packed;
    // Only the first member of each distinct content is packed, so packed[d] is descriptor d.
    // Progress therefore counts distinct contents, not names.
    for (std::size_t first : shared.firstMembers) {
        auto member = packMember(members[first]);
        if (!member) return member.error();
        if (!member->note.empty()) report.notes.push_back(members[first].name + ": " + member->note);
        packed.push_back(std::move(*member));
        if (options.progress) options.progress(packed.size(), shared.firstMembers.size());
    }
    report.names = members.size();
    report.descriptors = packed.size();
    report.sharedNames = members.size() - packed.size();
    // Every member that is not the first of its content adds its shared descriptor's stored size
    // to bytesSaved. For A, B, A with A stored in 100 bytes, member 2 adds 100.
    for (std::size_t i = 0; i < members.size(); ++i)
        if (shared.firstMembers[shared.descriptorOf[i]] != i)
            report.bytesSaved += packed[shared.descriptorOf[i]].stored.size();

    // Sections follow one another: header, descriptors, hash entries, collision list, then the
    // stored data. The sums use 64-bit arithmetic so the 4 GiB check cannot wrap.
    const std::uint64_t descriptorOffset = ventrix::file::kTreeHeaderSize;
    const std::uint64_t hashOffset = descriptorOffset + packed.size() * ventrix::file::kDescriptorSize;
    const std::uint64_t collisionOffset =
        hashOffset + tables->entries.size() * ventrix::file::kHashEntrySize;
    std::uint64_t dataOffset = collisionOffset + tables->collisions.size();
    for (PackedMember& member : packed) {
        // Each member's end must fit the 32-bit offset field. The archive is refused before any
        // bytes are written.
        if (dataOffset + member.stored.size() > UINT32_MAX)
            return kelvra::makeError("the archive would pass 4 GiB");
        member.descriptor.offset = static_cast<std::uint32_t>(dataOffset);
        dataOffset += member.stored.size();
    }

    kelvra::ByteWriter out;
    // The header is eight little-endian 32-bit fields: identifier, version, descriptor count,
    // descriptor offset, hash count, hash offset, collision list size and collision offset.
    out.writeUint32LE(kIdentifier);
    out.writeUint32LE(ventrix::file::TREEFILE_VERSION);
    out.writeUint32LE(static_cast<std::uint32_t>(packed.size()));
    out.writeUint32LE(static_cast<std::uint32_t>(descriptorOffset));
    out.writeUint32LE(static_cast<std::uint32_t>(tables->entries.size()));
    out.writeUint32LE(static_cast<std::uint32_t>(hashOffset));
    out.writeUint32LE(static_cast<std::uint32_t>(tables->collisions.size()));
    // An empty collision list is recorded with offset 0 rather than the position it would have
    // had.
    out.writeUint32LE(tables->collisions.empty() ? 0 : static_cast<std::uint32_t>(collisionOffset));
    for (const PackedMember& member : packed) {
        out.writeUint32LE(member.descriptor.offset);
        out.writeUint32LE(member.descriptor.compressed_size);
        out.writeUint32LE(member.descriptor.full_size);
    }
    for (const auto& entry : tables->entries) {
        out.writeUint32LE(entry.hash);
        out.writeUint32LE(entry.index);
    }
    out.writeBytes(tables->collisions);
    // Stored bytes go out in descriptor order, matching the offsets assigned above.
    for (const PackedMember& member : packed) out.writeBytes(member.stored);
    return std::move(out.bytes());
}

}  // namespace kelvra::tools::arcbuild
