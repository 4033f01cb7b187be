// The names member: arcbuild stores the list of member names in the archive
// as one more ordinary member, under a name no disc file can carry (Windows
// file names exclude '<' and '>'), so that list, extract and verify know every
// name while the front end's lookups see nothing new.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kelvra::tools::arcbuild {

inline constexpr const char* kNamesMember = "<arcbuild names>";

// One name a line, CR-LF ended, in the order given.
std::vector<std::uint8_t> namesMemberContents(std::span<const std::string> names);

// The names in a names member; blank lines are skipped, LF or CR-LF ends a line.
std::vector<std::string> parseNamesMember(std::span<const std::uint8_t> contents);

}  // namespace kelvra::tools::arcbuild
