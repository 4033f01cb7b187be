// Writing archive tree files: members packed raw, LZ or DCL (or whichever is
// smallest), members with identical contents sharing one descriptor, the
// level-order hash tree, the collision list and the names member. The arcbuild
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

namespace kelvra::tools::arcbuild {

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

struct BuildOptions {
    bool storeNames = true;  // add the names member
    PackProgress progress;
};

struct BuildSummary {
    std::vector<std::string> notes;  // members not stored as asked
    std::size_t names = 0;           // names in the hash tree, the names member's included
    std::size_t descriptors = 0;
    std::size_t sharedNames = 0;     // names that reuse another name's descriptor
    std::uint64_t bytesSaved = 0;    // stored bytes those names would have taken
};

// The whole archive file. Members whose contents are identical share the
// first one's descriptor and stored bytes. Fails on duplicate or reserved
// names, names holding a line break, colliding names too long for the
// collision list, or sizes the 32-bit fields cannot hold.
kelvra::Result<std::vector<std::uint8_t>> buildArchive(std::span<const MemberInput> members,
                                                      const BuildOptions& options = {},
                                                      BuildSummary* summary = nullptr);

}  // namespace kelvra::tools::arcbuild
