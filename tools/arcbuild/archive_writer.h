// Writing archive tree files: members packed raw, LZ or DCL (or whichever is
// smallest), the level-order hash tree and the collision list. The arcbuild
// tool's build command and the tests use it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/base/result.h"
#include "ventrix/comprsn/dcl_encode.h"
#include "ventrix/file/tree_format.h"

namespace arcbuild {

enum class MethodChoice { Raw, Lz, Dcl, Smallest };

struct MemberInput {
    std::string name;
    std::vector<std::uint8_t> data;
    MethodChoice method = MethodChoice::Smallest;
    ventrix::comprsn::DclEncodeOptions dcl;
};

struct PackedMember {
    ventrix::file::MemberDescriptor descriptor;  // offset filled in by the layout
    std::vector<std::uint8_t> stored;
    std::string note;  // why the member is not stored as asked, if it is not
};

// Called after each member is packed with the count done so far.
using PackProgress = std::function<void(std::size_t done, std::size_t total)>;

// Packs one member as asked. A method that cannot represent the member (a DCL
// stream as long as the data reads back as raw; implode's shortest streams do
// not explode) falls back to raw and says so in `note`.
kelvra::Result<PackedMember> packMember(const MemberInput& member);

// Level-order layout of a binary search tree over ascending keys: entry 0 is
// the root, entry i has children 2i + 1 and 2i + 2.
std::vector<std::uint32_t> levelOrder(std::span<const std::uint32_t> ascending);

// The whole archive file. Fails on duplicate names, colliding names too long
// for the collision list, or sizes the 32-bit fields cannot hold.
kelvra::Result<std::vector<std::uint8_t>> buildArchive(std::span<const MemberInput> members,
                                                      std::vector<std::string>* notes = nullptr,
                                                      const PackProgress& progress = {});

}  // namespace arcbuild
