// The chunk-file layer's own failures, numbered 4609 to 4624 as the player's
// message numbering has them, with the texts the subtitle code shows for them.
#pragma once

#include <string>

#include "common/base/result.h"

namespace kelvra::sunvel::subtitles {

enum class ChunkFileFailure {
    OpenFailed = 4609,
    CreateFailed = 4610,
    NotOpen = 4611,
    AlreadyOpen = 4612,
    ReadFailed = 4613,
    WriteFailed = 4614,
    SeekFailed = 4615,
    ReadRefused = 4616,
    WriteRefused = 4617,
    CloseFailed = 4618,
    NestingTooDeep = 4619,
    NoGroupToEnd = 4620,
    NoChunkToEnd = 4621,
    TruncatedHeader = 4622,
    ChunkPastEnd = 4623,
    BadMode = 4624,
};

inline constexpr int kFirstChunkFileFailure = 4609;
inline constexpr int kLastChunkFileFailure = 4624;

// The fixed text for a failure number, e.g. "cannot read from the file".
const char* chunkFileFailureText(ChunkFileFailure failure);

// "<file>: <text> (error <number>)" followed by ": <detail>" when there is one.
Error chunkFileError(ChunkFileFailure failure, const std::string& fileName,
                     const std::string& detail = {});

}  // namespace kelvra::sunvel::subtitles
