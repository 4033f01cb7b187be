// Recovering member names from an archive's own contents: the disc's scripts
// name the bitmaps, sounds and sub-scripts they load, so every text member is
// scanned for quoted literals and bare words that look like file names, and
// each candidate is tried in the spellings a disc uses.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::tools::arcbuild {

// Plain text: no zero bytes and hardly any other control characters.
bool looksLikeText(std::span<const std::uint8_t> contents);

// The contents of every quoted literal ("..." or '...', on one line) and every
// bare word that looks like a file name (a dot followed by a short
// extension), in order of appearance.
std::vector<std::string> nameCandidates(std::string_view text);

// The folder parts of names ("art\logo.bmp" gives "art"), without drive
// letters or leading separators; separators unchanged.
std::set<std::string> foldersOf(std::span<const std::string> names);

// The spellings worth hashing for one candidate, as written first: with
// either separator (runs of separators made one), without a drive letter,
// leading ".\", "..\" or separators, every tail after a separator, and each
// of those in upper and lower case.
std::vector<std::string> nameVariants(const std::string& candidate);

// The candidate's file name under each known folder, in the same spellings.
// These guesses are weaker: the name hash is easily shared by similar names,
// so a disc's many folders turn some guesses into false friends.
std::vector<std::string> folderVariants(const std::string& candidate,
                                        const std::set<std::string>& folders);

}  // namespace kelvra::tools::arcbuild
