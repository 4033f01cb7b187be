// A deliberately plain archive tree file writer for the reader's tests: every
// field is set by hand, so tests can also write archives that are wrong.
// Independent of the arcbuild tool's writer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/base/byte_writer.h"
#include "common/lz/lz.h"
#include "ventrix/file/tree_hash.h"

namespace kelvra::ventrix::file::test {

// stored is the bytes placed in the data area. compressedSizeWord is their size, with bit 30 set
// by lzMember, and fullSize is the unpacked size.
struct TestMember {
    std::string name;
    std::vector<std::uint8_t> stored;
    std::uint32_t compressedSizeWord = 0;
    std::uint32_t fullSize = 0;
};

inline TestMember rawMember(std::string name, std::vector<std::uint8_t> data) {
    const auto size = static_cast<std::uint32_t>(data.size());
    return {std::move(name), std::move(data), size, size};
}

inline TestMember lzMember(std::string name, const std::vector<std::uint8_t>& data) {
    auto packed = kelvra::lz::pack(data);
    // Bit 30 marks the member as packed: 100 packed bytes give 0x40000064.
    const auto word = static_cast<std::uint32_t>(packed.size()) | (1u << 30);
    return {std::move(name), std::move(packed), word, static_cast<std::uint32_t>(data.size())};
}

inline std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Call layOut after setting members and before bytes(). bytes() writes hashTree and collisionList
// as they stand, so edits made after layOut survive, but later member changes are not laid out.
class TestArchive {
public:
    std::uint32_t version = 2;
    bool zeroInCollisionNames = true;
    std::vector<TestMember> members;

    // Hash entries in level order, filled by layOut(); tests may edit them.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> hashTree;
    std::vector<std::uint8_t> collisionList;

    void layOut() {
        std::map<std::uint32_t, std::vector<std::uint32_t>> byHash;
        for (std::uint32_t i = 0; i < members.size(); ++i)
            byHash[ventrix::file::tree_hash(members[i].name)].push_back(i);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sorted;
        kelvra::ByteWriter list;
        for (const auto& [hash, indices] : byHash) {
            // Hashes come in ascending order from the map. A shared hash gets index 0xFFFFFFFF,
            // and its members go to the collision list instead.
            sorted.emplace_back(hash, indices.size() == 1 ? indices[0] : 0xFFFFFFFFu);
            if (indices.size() == 1) continue;
            for (std::uint32_t index : indices) {
                const std::string& name = members[index].name;
                // The length byte counts the trailing 0 when zeroInCollisionNames is set. A
                // 6-character name then gives 7, the name, 0 and its 4-byte index.
                list.writeUint8(static_cast<std::uint8_t>(name.size() + (zeroInCollisionNames ? 1 : 0)));
                list.writeText(name);
                if (zeroInCollisionNames) list.writeUint8(0);
                list.writeUint32LE(index);
            }
        }
        // place() fills the array in order, with the children of node n at 2n+1 and 2n+2, so an
        // in-order walk gives ascending hashes. With three hashes h0 < h1 < h2, the array is h1,
        // h0, h2.
        hashTree.assign(sorted.size(), {});
        std::size_t next = 0;
        place(sorted, 0, next);
        collisionList = list.bytes();
    }

    std::vector<std::uint8_t> bytes() const {
        // The header is 32 bytes: the four-byte tag and seven 32-bit fields. Each descriptor takes
        // 12 bytes and each hash entry 8.
        const std::uint32_t descriptorOffset = 32;
        const auto hashOffset = static_cast<std::uint32_t>(descriptorOffset + 12 * members.size());
        const auto collisionOffset = static_cast<std::uint32_t>(hashOffset + 8 * hashTree.size());
        auto dataOffset = static_cast<std::uint32_t>(collisionOffset + collisionList.size());
        kelvra::ByteWriter out;
        out.writeText("TEST");
        out.writeUint32LE(version);
        out.writeUint32LE(static_cast<std::uint32_t>(members.size()));
        out.writeUint32LE(descriptorOffset);
        out.writeUint32LE(static_cast<std::uint32_t>(hashTree.size()));
        out.writeUint32LE(hashOffset);
        out.writeUint32LE(static_cast<std::uint32_t>(collisionList.size()));
        out.writeUint32LE(collisionOffset);
        for (const TestMember& m : members) {
            out.writeUint32LE(dataOffset);
            out.writeUint32LE(m.compressedSizeWord);
            out.writeUint32LE(m.fullSize);
            // Member data follows the collision list in member order, and each offset advances by
            // the previous member's stored size.
            dataOffset += static_cast<std::uint32_t>(m.stored.size());
        }
        for (const auto& [hash, index] : hashTree) {
            out.writeUint32LE(hash);
            out.writeUint32LE(index);
        }
        out.writeBytes(collisionList);
        for (const TestMember& m : members) out.writeBytes(m.stored);
        return out.bytes();
    }

private:
    void place(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& sorted, std::size_t node,
               std::size_t& next) {
        // Stops past the end of the array, so next reaches sorted.size() exactly when every node
        // is filled.
        if (node >= hashTree.size()) return;
        place(sorted, 2 * node + 1, next);
        hashTree[node] = sorted[next++];
        place(sorted, 2 * node + 2, next);
    }
};

}  // namespace kelvra::ventrix::file::test
