// Test movies for the movie library's tests: real Qel frames from the frame
// encoder, and an AVI file laid out byte by byte here (independently of the
// library's writer), with the offsets of the fields the malformed-file cases
// patch.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "qellib/avi_layout.h"

namespace kelvra::qellib::test {

struct TestMovieLayout {
    std::uint32_t width = 32;
    std::uint32_t height = 16;
    std::uint32_t version = 4;
    std::uint32_t frames = 6;
    std::uint32_t keyInterval = 3;  // frames 0, 3, ... are intra
    std::uint32_t rate = 10;        // frames per second
    std::vector<std::uint32_t> branchStarts{0};
    std::uint32_t palettes = 0;
    bool audio = false;
    std::uint32_t audioBytesPerFrame = 2205 * 2;  // 22,050 Hz mono 16-bit at 10 frames/s
};

// Qel frames for a moving pattern; intra every keyInterval frames.
// `lumaPlanes`, when given, receives the luma plane a decoder holds after each frame.
std::vector<std::vector<std::uint8_t>> makeFrames(const TestMovieLayout& layout,
                                                  std::vector<std::vector<std::uint8_t>>* lumaPlanes = nullptr);

// A palette whose entries are (i, 255 - i, i / 2) and its packed lookup table.
Palette makePalette(std::uint32_t number);
std::vector<std::uint8_t> makePackedLookup(std::uint32_t number);

// PCM samples of frame f: bytes f, f+1, ... so a test can tell frames apart.
std::vector<std::uint8_t> makeAudio(const TestMovieLayout& layout, std::uint32_t frame);

struct TestAvi {
    std::vector<std::uint8_t> bytes;
    std::vector<std::vector<std::uint8_t>> frames;
    // Offsets of fields in `bytes`.
    std::size_t riffSize = 0;
    std::size_t videoCompression = 0;  // strf's compression code
    std::size_t videoRate = 0;         // strh's rate
    std::size_t strdSize = 0;
    std::size_t strdMagic = 0;
    std::size_t version = 0;
    std::size_t branchCount = 0;
    std::size_t paletteCount = 0;
    std::size_t firstPalette = 0;
    std::size_t firstLookupSize = 0;
    std::size_t framePaletteCount = 0;
    std::size_t audioFormat = 0;       // auds strf
    std::size_t moviCode = 0;          // the 'movi' code idx1 offsets count from
    std::size_t idx1Size = 0;
    std::size_t idx1 = 0;              // first entry
    std::size_t firstVideoChunk = 0;   // '00dc' header of frame 0
};

TestAvi buildTestAvi(const TestMovieLayout& layout);

// A fresh folder under the system's temporary folder, removed at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path file(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace kelvra::qellib::test
