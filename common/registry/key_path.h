// Key names and paths: the folded form that makes key and value names
// compare without regard to case, splitting "A\B\C" into names, and the
// names of the two roots as .reg files and the command line write them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/registry/reg_types.h"

namespace kelvra::registry {

// The comparison form of a UTF-8 name: letters of Windows-1252's repertoire
// in upper case, everything else unchanged.
std::string foldName(std::string_view name);

// Limits of key paths, as Windows sets them: a key at most 512 levels below
// its root, key names of at most 255 characters and value names of at most
// 16,383. Keys past them are never created, so every tree in the store can
// be walked, exported and deleted.
inline constexpr std::size_t kMaxKeyDepth = 512;
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxValueNameLength = 16383;

// Characters of a UTF-8 name (code points, not bytes).
std::size_t nameLength(std::string_view utf8);

// Why names, taken as levels below a key `depth` levels deep, cannot
// become keys; nothing when they can.
std::optional<std::string> keyLimitViolation(const std::vector<std::string>& names, std::size_t depth = 0);

// The names of a subkey path. An empty path has none; a path that starts
// with a backslash or has an empty name between two backslashes is refused.
// One trailing backslash is allowed.
std::optional<std::vector<std::string>> splitKeyPath(std::string_view path);

// "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER" (any case; HKLM and HKCU too).
std::optional<HKEY> rootByName(std::string_view name);
const char* rootName(HKEY root);

struct FullKeyPath {
    HKEY root = HKEY_LOCAL_MACHINE;
    std::string subKey;  // without the root, may be empty
};

// "HKEY_LOCAL_MACHINE\Software\X" into its root and subkey path.
std::optional<FullKeyPath> parseFullKeyPath(std::string_view path);

}  // namespace kelvra::registry
