// Reading archive tree files for the arcbuild tool's list, extract and verify
// commands: the tables through the front end's own parser, member names where
// they can be known, and members decoded as the front end decodes them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/result.h"
#include "ventrix/file/tree_format.h"

namespace kelvra::tools::arcbuild {

// When names are recovered from the archive's text members.
enum class Recovery { WhenMissing, Always, Never };

struct RecoveryReport {
    bool ran = false;
    std::size_t textMembers = 0;  // members scanned
    std::size_t recovered = 0;    // names found that no other source gave
};

struct ArchiveImage {
    std::vector<std::uint8_t> bytes;
    ventrix::file::TreeTables tables;
    // The names known to find each descriptor (several when identical
    // contents share it), in the order found: the names member's, the
    // collision list's, the candidates given, then recovered ones.
    std::vector<std::vector<std::string>> names;
    std::optional<std::uint32_t> namesMember;  // its descriptor, when present
    std::vector<std::string> staleNames;       // in the names member but finding no member
    RecoveryReport recovery;

    // Descriptors with no known name, the names member not counted.
    std::size_t unnamedCount() const;
};

kelvra::Result<ArchiveImage> loadArchive(const std::filesystem::path& path,
                                         std::span<const std::string> candidateNames = {},
                                         Recovery recovery = Recovery::WhenMissing);

// The descriptor a name finds, as the front end's lookup finds it.
std::optional<std::uint32_t> lookup(const ArchiveImage& archive, const std::string& name);

kelvra::Result<std::vector<std::uint8_t>> memberContents(const ArchiveImage& archive,
                                                        std::uint32_t index);

// A member name as a relative path under an extraction folder; fails for names
// that would leave it (absolute, drive letters, "..").
kelvra::Result<std::filesystem::path> extractionPath(const std::string& name);

}  // namespace kelvra::tools::arcbuild
