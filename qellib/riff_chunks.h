// Chunk walking shared by the AVI and WAV readers: four-character codes as
// numbers, and the list of chunks inside one region of a RIFF file, each
// checked to lie inside that region.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/base/result.h"

namespace kelvra::qellib::riff {

constexpr std::uint32_t fourcc(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) | (std::uint32_t(std::uint8_t(code[1])) << 8) |
           (std::uint32_t(std::uint8_t(code[2])) << 16) | (std::uint32_t(std::uint8_t(code[3])) << 24);
}

// A code as printable text for error messages ('?' for unprintable bytes).
std::string fourccText(std::uint32_t code);

struct Chunk {
    std::uint32_t id = 0;
    std::uint32_t size = 0;
    std::size_t data = 0;  // offset of the chunk's data in the file
    std::uint32_t listType = 0;  // for RIFF and LIST chunks: the type code, else 0
};

// Chunks in file[begin, end), in order. A chunk whose size passes `end`, or a
// header cut short, is an error naming `where`. A missing final pad byte is
// tolerated.
kelvra::Result<std::vector<Chunk>> listChunks(std::span<const std::uint8_t> file, std::size_t begin,
                                             std::size_t end, const std::string& where);

// The single chunk (or LIST of the given type when listType is set) with this
// id among `chunks`: an error when it is missing or repeated.
kelvra::Result<Chunk> findOnly(const std::vector<Chunk>& chunks, std::uint32_t id, std::uint32_t listType,
                               const std::string& where);

}  // namespace kelvra::qellib::riff
