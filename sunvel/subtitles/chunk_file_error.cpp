// The chunk-file layer's own failures: the code behind chunk_file_error.h.
#include "sunvel/subtitles/chunk_file_error.h"

namespace kelvra::sunvel::subtitles {

// Maps each failure to its fixed text. The switch has a case for every enumerator and returns from
// each one, so the fallback below is reached only by a value cast from a number outside them.
const char* chunkFileFailureText(ChunkFileFailure failure) {
    switch (failure) {
    case ChunkFileFailure::OpenFailed: return "cannot open the file";
    case ChunkFileFailure::CreateFailed: return "cannot create the file";
    case ChunkFileFailure::NotOpen: return "no file is open";
    case ChunkFileFailure::AlreadyOpen: return "a file is already open";
    case ChunkFileFailure::ReadFailed: return "cannot read from the file";
    case ChunkFileFailure::WriteFailed: return "cannot write to the file";
    case ChunkFileFailure::SeekFailed: return "cannot move to the position in the file";
    case ChunkFileFailure::ReadRefused: return "the file is open for writing only";
    case ChunkFileFailure::WriteRefused: return "the file is open for reading only";
    case ChunkFileFailure::CloseFailed: return "cannot close the file";
    case ChunkFileFailure::NestingTooDeep: return "chunk groups are nested too deeply";
    case ChunkFileFailure::NoGroupToEnd: return "there is no chunk group to end";
    case ChunkFileFailure::NoChunkToEnd: return "there is no chunk to end, or one is still open";
    case ChunkFileFailure::TruncatedHeader: return "a chunk header is cut short";
    case ChunkFileFailure::ChunkPastEnd: return "a chunk runs past the end of its group or file";
    case ChunkFileFailure::BadMode: return "unknown open mode";
    }
    // Reached for numbers cast into the type that name no failure, e.g.
    // static_cast<ChunkFileFailure>(0).
    return "unknown chunk file failure";
}

Error chunkFileError(ChunkFileFailure failure, const std::string& fileName, const std::string& detail) {
    // For ReadFailed on "a.sub" with detail "short read" this builds "a.sub: cannot read from the
    // file (error 4613): short read"; the number is the enumerator's value.
    std::string message = fileName + ": " + chunkFileFailureText(failure) + " (error " +
                          std::to_string(static_cast<int>(failure)) + ")";
    // An empty detail adds nothing, so the message ends at the closing parenthesis.
    if (!detail.empty()) message += ": " + detail;
    return makeError(std::move(message));
}

}  // namespace kelvra::sunvel::subtitles
