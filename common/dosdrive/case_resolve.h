// Finding host files by names that may differ from them in case, one name
// at a time, as CD and DOS names usually do ("DATA\INTRO.AVI" finds
// data/intro.avi). Used by the drive map for every path it turns into a host path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::dosdrive {

// The entry of dir named like name: the exact spelling when it exists, else
// the first (in byte order) whose name differs only in ASCII case.
std::optional<std::string> findNameIgnoringCase(const std::filesystem::path& dir, std::string_view name);

enum class ParentNames {
    kStayInBase,  // ".." never climbs above base, like ".." at a drive's root
    kKeep,        // ".." stays in the result for the host to interpret
};

// base joined with names, each name spelled as found on disk. From the first
// name that does not exist on, names are kept as given. "." is dropped.
std::filesystem::path resolveNames(const std::filesystem::path& base,
                                   const std::vector<std::string>& names, ParentNames parents);

}  // namespace kelvra::dosdrive
