// The front end's archive tree files: a search list of open archives and a
// fixed table of open member handles read like C stdio streams. load_resource
// opens, sizes, reads and closes members through this; the arcbuild tool and
// the tests open members by descriptor when they have no names.
//
// An archive that cannot be used (missing, short header or table, version
// above 2, tables or members outside the file, hash entries or collision
// records that name no member) is never added to the search
// list: tree_add returns the reason, and the same message is kept in
// tree_problems(), which Ventrix shows in debug mode. A member that cannot be
// decoded fails to open and leaves its reason there too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/result.h"

namespace kelvra::ventrix::file {

inline constexpr int MAX_OPEN_TREE_ENTRIES = 20;
inline constexpr int NULL_TREE_HANDLE = -1;

inline constexpr int kSeekSet = 0;
inline constexpr int kSeekCur = 1;
inline constexpr int kSeekEnd = 2;

// Opens the archive and reads its tables; on success it joins the end of the
// search list.
kelvra::Status tree_add(const std::filesystem::path& path);

// The first archive in search order holding `name` in a member that decodes
// gives a handle; -1 when no archive has it, every member found is corrupt,
// or all handles are in use.
int tree_open(std::string_view name);

// Opens the member with descriptor `descriptor` of the archive at position
// `archive` in the search list (for tools that know no names).
int tree_open_index(std::size_t archive, std::uint32_t descriptor);

// 0 on success, -1 for a handle that is not open or an unknown `wherefrom`.
// The position is not clamped; reads outside the member deliver nothing.
int tree_seek(int handle, std::int64_t offset, int wherefrom);

// The position relative to the member's start; -1 for a handle that is not open.
std::int64_t tree_tell(int handle);

// Copies up to `count` bytes from the current position; the number copied.
std::size_t tree_read(void* buffer, std::size_t count, int handle);

void tree_close(int handle);

// Closes every handle and archive and empties the search list.
void tree_close_all();

std::size_t tree_archive_count();
std::size_t tree_member_count(std::size_t archive);

// Messages about archives that were not added and members that did not open,
// oldest first; emptied by tree_close_all.
const std::vector<std::string>& tree_problems();

}  // namespace kelvra::ventrix::file
