// Splitting a DOS or Windows path ("C:\GAMES\X.EXE", "data/x.bmp", "\A\B")
// into its drive letter and its names. Either slash separates; empty names
// from doubled separators are dropped, as the DOS file system does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvra::dosdrive {

struct DosPath {
    char drive = 0;       // upper-case letter, or 0 when the path names no drive
    bool rooted = false;  // starts at the root of its drive (or of the host)
    std::vector<std::string> names;
};

DosPath parseDosPath(std::string_view text);

// The path written back with backslashes: "C:\A\B", "\A", "A\B", "C:\".
std::string formatDosPath(const DosPath& path);

// ASCII-only comparison without regard to case, as FAT names compare.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace kelvra::dosdrive
