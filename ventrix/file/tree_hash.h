// tree_hash: the name hash that archive tree files index their members by.
// Shared by the reader (trees) and the arcbuild tool.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelvra::ventrix::file {

// Hashes the name up to its first zero byte; a to z count as A to Z.
std::uint32_t tree_hash(std::string_view name);

}  // namespace kelvra::ventrix::file
