// The player's string table: captions, filters and messages by id.
#pragma once

namespace kelvra::sunvel::player {

inline constexpr int kStrAppName = 1;
inline constexpr int kStrMovieFilter = 2;
inline constexpr int kStrBadRegistry = 3;
inline constexpr int kStrNotMovie = 4;
inline constexpr int kStrNoDecompressor = 5;
inline constexpr int kStrDibFailed = 6;
inline constexpr int kStrInitFailed = 7;
inline constexpr int kStrBranch = 8;
inline constexpr int kStrNoWave = 9;
inline constexpr int kStrWaveFilter = 10;
inline constexpr int kStrBranchFrames = 11;
inline constexpr int kStrSubtitleFilter = 16;
inline constexpr int kStrSubRipFilter = 25;  // ours: the editor's SubRip import and export

// Text of string id, or null when the table has no such string.
const char* loadString(int id);

}  // namespace kelvra::sunvel::player
