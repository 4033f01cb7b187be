// The Qel AVI layout we read and write: four-character codes, index flags and
// the in-memory picture of one movie (the reader fills it, the writer takes
// it). Used by the reader, the writer, the stream handler, qelenc and qeltool.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "qellib/wave_format.h"

namespace kelvra::qellib {

inline constexpr std::uint32_t kIndexKeyFrame = 0x10;  // idx1 flag of an intra frame
inline constexpr std::uint32_t kIndexEntrySize = 16;
inline constexpr std::uint32_t kPaletteSize = 1024;     // 256 RGB triples, padding, flag byte
inline constexpr std::uint32_t kPaletteFlagByte = 1023;
inline constexpr std::uint32_t kLookupTableSize = 65536;  // unpacked mode-3 table

using Palette = std::array<std::uint8_t, kPaletteSize>;

// Where a chunk's data lies in the file.
struct ChunkSpan {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// What the reader learns from a file, without the frame bytes themselves.
struct QelAviInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t version = 0;
    std::uint32_t microsPerFrame = 0;
    std::uint32_t rate = 0;   // frames per `scale` seconds
    std::uint32_t scale = 0;
    std::vector<std::uint32_t> branchStarts;           // entry 0 is 0
    std::vector<Palette> palettes;
    std::vector<std::vector<std::uint8_t>> lookups;    // packed tables, one per palette
    std::vector<std::uint8_t> framePalettes;           // one per frame
    std::optional<QELWAVEFORMAT> wave;                 // present when the movie has sound
    std::vector<ChunkSpan> video;                      // one per frame
    std::vector<ChunkSpan> audio;                      // empty, or one per frame
    std::vector<std::uint8_t> index;                   // the idx1 entries as stored
    std::uint32_t frameCount() const { return static_cast<std::uint32_t>(video.size()); }
};

// What the writer needs for one movie.
struct QelAviContent {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t version = 0;
    std::uint32_t rate = 15;   // frame rate as rate / scale frames per second
    std::uint32_t scale = 1;
    std::vector<std::uint32_t> branchStarts{0};
    std::vector<Palette> palettes;
    std::vector<std::vector<std::uint8_t>> lookups;
    std::vector<std::uint8_t> framePalettes;           // empty = all 0
    std::vector<std::vector<std::uint8_t>> frames;     // Qel frames as the decoder takes them
    std::optional<QELWAVEFORMAT> wave;
    std::vector<std::vector<std::uint8_t>> audio;      // one PCM chunk per frame when wave is set
};

// A frame is intra (a key frame) when its luma kind word is 0.
inline bool isIntraFrame(const std::uint8_t* frame, std::size_t size) {
    return size >= 4 && frame[0] == 0 && frame[1] == 0 && frame[2] == 0 && frame[3] == 0;
}

}  // namespace kelvra::qellib
