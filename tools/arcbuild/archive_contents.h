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

namespace arcbuild {

struct ArchiveImage {
    std::vector<std::uint8_t> bytes;
    ventrix::file::TreeTables tables;
    // A name for each descriptor where one is known (collision list or a
    // candidate that finds it), else empty.
    std::vector<std::string> names;
};

kelvra::Result<ArchiveImage> loadArchive(const std::filesystem::path& path,
                                         std::span<const std::string> candidateNames = {});

// The names that find a member: the collision list's (without their zero)
// and every candidate that the lookup resolves.
std::vector<std::string> knownNames(const ventrix::file::TreeTables& tables,
                                    std::span<const std::string> candidates);

// The descriptor a name finds, as the front end's lookup finds it.
std::optional<std::uint32_t> lookup(const ArchiveImage& archive, const std::string& name);

kelvra::Result<std::vector<std::uint8_t>> memberContents(const ArchiveImage& archive,
                                                        std::uint32_t index);

// A member name as a relative path under an extraction folder; fails for names
// that would leave it (absolute, drive letters, "..").
kelvra::Result<std::filesystem::path> extractionPath(const std::string& name);

}  // namespace arcbuild
