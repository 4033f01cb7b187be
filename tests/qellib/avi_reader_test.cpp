// The AVI reader against files laid out by the tests: what it reports for
// well-formed movies, a table of malformed files it must refuse, and the
// library's writer read back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/base/byte_reader.h"
#include "qellib/avi_reader.h"
#include "qellib/avi_writer.h"
#include "qellib/wave_file.h"
#include "tests/qellib/test_movie.h"

namespace kelvra::qellib::test {
namespace {

// Seven frames in three branches, two palettes used in turn, and sound. Every chunk must be found
// at the place the builder recorded.
TEST(AviReader, ReportsFramesBranchesPalettesAndSound) {
    TestMovieLayout layout;
    layout.frames = 7;
    layout.branchStarts = {0, 3, 5};
    layout.palettes = 2;
    layout.audio = true;
    const auto avi = buildTestAvi(layout);
    auto info = readQelAvi(avi.bytes);
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_EQ(info->width, 32u);
    EXPECT_EQ(info->height, 16u);
    EXPECT_EQ(info->version, 4u);
    EXPECT_EQ(info->microsPerFrame, 100'000u);
    EXPECT_EQ(info->branchStarts, (std::vector<std::uint32_t>{0, 3, 5}));
    ASSERT_EQ(info->frameCount(), 7u);
    for (std::uint32_t f = 0; f < 7; ++f) {
        const auto& chunk = info->video[f];
        ASSERT_EQ(chunk.size, avi.frames[f].size());
        // The bytes at chunk.offset must equal the built frame. The offset therefore points at the
        // payload itself, and size is its length.
        EXPECT_TRUE(std::equal(avi.frames[f].begin(), avi.frames[f].end(), avi.bytes.begin() + chunk.offset));
        // With two palettes, the layout gives frame f palette f % 2.
        EXPECT_EQ(info->framePalettes[f], f % 2);
        const auto samples = makeAudio(layout, f);
        ASSERT_EQ(info->audio[f].size, samples.size());
        // Only the first sample byte is compared; the size check above covers the length.
        EXPECT_EQ(avi.bytes[info->audio[f].offset], samples[0]);
    }
    ASSERT_EQ(info->palettes.size(), 2u);
    EXPECT_EQ(info->palettes[1], makePalette(1));
    EXPECT_EQ(info->lookups[0], makePackedLookup(0));
    ASSERT_TRUE(info->wave);
    EXPECT_EQ(info->wave->nSamplesPerSec, 22050u);
    EXPECT_EQ(info->wave->wBitsPerSample, 16u);
    // With sound, idx1 holds two entries per frame, so 7 frames give 14 entries of kIndexEntrySize
    // bytes.
    ASSERT_EQ(info->index.size(), 14u * kIndexEntrySize);
    for (std::uint32_t e = 0; e < 14; ++e) {
        // Entry e belongs to frame e / 2. Both entries of frames 0, 3 and 6 must carry the
        // key-frame flag in the flags word at byte 4 of their 16-byte entry, and no other entry
        // may.
        const bool key = (e / 2) % 3 == 0;
        EXPECT_EQ(kelvra::loadUint32LE(info->index.data() + e * 16 + 4) & kIndexKeyFrame, key ? kIndexKeyFrame : 0u)
            << "entry " << e;
    }
}

// Version 0 with no palettes and no audio: idx1 then holds one entry per frame.
TEST(AviReader, MovieWithoutSoundOrPalettes) {
    TestMovieLayout layout;
    layout.version = 0;
    const auto avi = buildTestAvi(layout);
    auto info = readQelAvi(avi.bytes);
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_FALSE(info->wave);
    EXPECT_TRUE(info->audio.empty());
    EXPECT_TRUE(info->palettes.empty());
    EXPECT_EQ(info->index.size(), layout.frames * kIndexEntrySize);
}

// One row of the refusal table: a label, a change made to an accepted file, and a fragment the
// error message must contain.
struct MalformedCase {
    const char* name;
    std::function<void(TestAvi&)> damage;
    const char* expected;  // fragment of the error message
};

// Writes v little-endian at byte offset at; the TestAvi fields used with it are byte offsets into
// bytes.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) { kelvra::storeUint32LE(b.data() + at, v); }

class MalformedAvi : public ::testing::TestWithParam<MalformedCase> {};

// Each row starts from a file the reader accepts, so the refusal can only come from the row's
// damage.
TEST_P(MalformedAvi, IsRefusedWithAClearError) {
    TestMovieLayout layout;
    layout.branchStarts = {0, 2};
    layout.palettes = 1;
    layout.audio = true;
    auto avi = buildTestAvi(layout);
    ASSERT_TRUE(readQelAvi(avi.bytes));
    GetParam().damage(avi);
    auto info = readQelAvi(avi.bytes);
    ASSERT_FALSE(info);
    EXPECT_NE(info.error().message.find(GetParam().expected), std::string::npos) << info.error().message;
}

// The base file has two branches starting at 0 and 2, one palette and sound, and its idx1 has 12
// entries. A row that writes an offset is moving a single field. Idx1PointsElsewhere, for example,
// copies entry 1's offset into entry 0.
const MalformedCase kMalformed[] = {
    {"Empty", [](TestAvi& a) { a.bytes.clear(); }, "not a RIFF AVI"},
    {"NotAvi", [](TestAvi& a) { a.bytes[8] = 'W'; }, "not a RIFF AVI"},
    {"RiffSizePastEnd", [](TestAvi& a) { put32(a.bytes, a.riffSize, std::uint32_t(a.bytes.size())); }, "RIFF size"},
    {"Truncated", [](TestAvi& a) { a.bytes.resize(a.bytes.size() - 20); }, "RIFF size"},
    {"TruncatedAndRiffSizeFixed", [](TestAvi& a) {
         // Cutting 20 bytes alone is caught by the RIFF size check, as the Truncated row shows.
         a.bytes.resize(a.bytes.size() - 20);
         // Setting the RIFF size to the new length minus its 8-byte header keeps the outer size
         // true. The refusal must then come from an inner chunk that runs past the end.
         put32(a.bytes, a.riffSize, std::uint32_t(a.bytes.size() - 8));
     }, "passes the end"},
    {"StrdSizePastList", [](TestAvi& a) { put32(a.bytes, a.strdSize, 0x7FFFFFF0); }, "passes the end of stream list 0"},
    {"NoStrd", [](TestAvi& a) { std::memcpy(a.bytes.data() + a.strdSize - 4, "JUNK", 4); }, "no strd"},
    {"BadMagic", [](TestAvi& a) { a.bytes[a.strdMagic] = 'X'; }, "'QELX'"},
    {"NotQelCompression", [](TestAvi& a) { std::memcpy(a.bytes.data() + a.videoCompression, "cvid", 4); }, "not 'QELV'"},
    {"VersionFive", [](TestAvi& a) { put32(a.bytes, a.version, 5); }, "version 5 is above 4"},
    {"NoBranches", [](TestAvi& a) { put32(a.bytes, a.branchCount, 0); }, "branch count is 0"},
    {"HugeBranchCount", [](TestAvi& a) { put32(a.bytes, a.branchCount, 0x40000000); }, "passes the end of the extension"},
    {"BranchZeroNotAtZero", [](TestAvi& a) { put32(a.bytes, a.branchCount + 4, 1); }, "branch 0 starts at frame 1"},
    {"BranchNotAscending", [](TestAvi& a) { put32(a.bytes, a.branchCount + 8, 0); }, "not after branch 0"},
    {"BranchPastLastFrame", [](TestAvi& a) { put32(a.bytes, a.branchCount + 8, 6); }, "not below the frame count"},
    {"HugePaletteCount", [](TestAvi& a) { put32(a.bytes, a.paletteCount, 0x00FFFFFF); }, "palette count"},
    {"PalettePadding", [](TestAvi& a) { a.bytes[a.firstPalette + 800] = 1; }, "padding byte"},
    {"PaletteFlagByte", [](TestAvi& a) { a.bytes[a.firstPalette + 1023] = 2; }, "flag byte"},
    {"LookupSizePastEnd", [](TestAvi& a) { put32(a.bytes, a.firstLookupSize, 0x7FFFFFFF); }, "packed table 0"},
    {"LookupTooShort", [](TestAvi& a) {
         // n is the table's byte count, held in the size word; the table bytes start 4 bytes after
         // it.
         const std::uint32_t n = kelvra::loadUint32LE(a.bytes.data() + a.firstLookupSize);
         a.bytes[a.firstLookupSize + 4 + n - 1] = 0xFC;  // ends early
         // With both its first and last bytes changed, the table must be refused because it no
         // longer comes out to exactly 65536.
         a.bytes[a.firstLookupSize + 4] = 0xFC;
     }, "exactly 65536"},
    {"FramePaletteOutOfRange", [](TestAvi& a) { a.bytes[a.framePaletteCount + 4 + 2] = 1; }, "names palette 1 of 1"},
    {"FrameCountDisagrees", [](TestAvi& a) { put32(a.bytes, a.framePaletteCount, 5); }, "idx1 has 12 entries"},
    {"ZeroRate", [](TestAvi& a) { put32(a.bytes, a.videoRate, 0); }, "is not a frame rate"},
    {"AudioNotPcm", [](TestAvi& a) { a.bytes[a.audioFormat] = 2; }, "not PCM"},
    {"AudioBlockAlign", [](TestAvi& a) { a.bytes[a.audioFormat + 12] = 3; }, "block size"},
    {"Idx1Ragged", [](TestAvi& a) {
         // idx1 is the last chunk: cut its last 4 bytes and keep the RIFF size true.
         a.bytes.resize(a.bytes.size() - 4);
         // 12 entries of 16 bytes, less the 4 bytes cut: 188, which is not a multiple of 16.
         put32(a.bytes, a.idx1Size, 12 * 16 - 4);
         // The RIFF size is rewritten so that this check passes and the idx1 check is reached.
         put32(a.bytes, a.riffSize, std::uint32_t(a.bytes.size() - 8));
     }, "not a multiple of 16"},
    {"Idx1WrongId", [](TestAvi& a) { std::memcpy(a.bytes.data() + a.idx1 + 16, "00dc", 4); }, "expected '01wb'"},
    {"Idx1OffsetOutsideMovi", [](TestAvi& a) { put32(a.bytes, a.idx1 + 8, 0x7FFFFFF0); }, "outside the movi list"},
    {"Idx1OffsetBeforeMovi", [](TestAvi& a) { put32(a.bytes, a.idx1 + 8, 0); }, "outside the movi list"},
    {"Idx1SizePastMovi", [](TestAvi& a) { put32(a.bytes, a.idx1 + 12, 0x7FFFFFF0); }, "passes the end of the movi list"},
    {"Idx1PointsElsewhere", [](TestAvi& a) { put32(a.bytes, a.idx1 + 8, kelvra::loadUint32LE(a.bytes.data() + a.idx1 + 24)); }, "not at its own chunk"},
    {"Idx1KeyFlagOnDelta", [](TestAvi& a) { put32(a.bytes, a.idx1 + 2 * 16 + 4, 0x10); }, "carries the key-frame flag"},
    {"Idx1KeyFlagMissing", [](TestAvi& a) { put32(a.bytes, a.idx1 + 4, 0); }, "lacks the key-frame flag"},
    {"EmptyVideoChunk", [](TestAvi& a) {
         // The size word of frame 0's video chunk is set to zero.
         put32(a.bytes, a.firstVideoChunk + 4, 0);
         // The size in idx1 entry 0 is zeroed too. The two sizes still agree, so only the empty
         // chunk is left to refuse.
         put32(a.bytes, a.idx1 + 12, 0);
     }, "video chunk of frame 0 is empty"},
};

// Each row's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Files, MalformedAvi, ::testing::ValuesIn(kMalformed),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(AviReader, AudioEntriesMayCarryAnyKeyFrameFlag) {
    // Other writers flag every audio entry; only video entries mark key frames.
    TestMovieLayout layout;
    layout.audio = true;
    for (const std::uint32_t audioFlags : {0x10u, 0u}) {
        auto avi = buildTestAvi(layout);
        // Odd entries (2f + 1) are the audio entries. Each is overwritten with the same value, in
        // one pass with the flag and in one without it, and the reader must accept both.
        for (std::size_t e = 1; e < 2 * layout.frames; e += 2) put32(avi.bytes, avi.idx1 + e * 16 + 4, audioFlags);
        auto info = readQelAvi(avi.bytes);
        ASSERT_TRUE(info) << info.error().message;
        EXPECT_EQ(info->frameCount(), layout.frames);
    }
}

// Every prefix whose length is a multiple of 7, from empty up to one byte short of the whole file,
// must be refused.
TEST(AviReader, EveryTruncationIsRefusedWithoutReadingPastTheEnd) {
    TestMovieLayout layout;
    layout.audio = true;
    layout.palettes = 1;
    const auto avi = buildTestAvi(layout);
    for (std::size_t size = 0; size < avi.bytes.size(); size += 7) {
        // A copy of exactly `size` bytes, so a sanitizer sees any read past it.
        std::vector<std::uint8_t> cut(avi.bytes.begin(), avi.bytes.begin() + std::ptrdiff_t(size));
        // An accepted prefix, or a read past the copy, fails this line or the sanitizer.
        EXPECT_FALSE(readQelAvi(cut)) << "size " << size;
    }
}

TEST(AviWriter, WhatItWritesReadsBack) {
    TestMovieLayout layout;
    layout.frames = 5;
    layout.version = 3;
    QelAviContent content;
    content.width = layout.width;
    content.height = layout.height;
    content.version = layout.version;
    // Rate 25 and scale 2 give 2 / 25 s a frame, which is the 80,000 µs checked below.
    content.rate = 25;
    content.scale = 2;
    content.branchStarts = {0, 2, 4};
    content.frames = makeFrames(layout);
    content.palettes = {makePalette(0), makePalette(1)};
    content.lookups = {makePackedLookup(0), makePackedLookup(1)};
    content.framePalettes = {0, 1, 1, 0, 1};
    content.wave = pcmFormat(11025, 2, 8);
    // Five audio chunks of 882 + 2f bytes, each filled with f. Their lengths differ, so a swapped
    // chunk would show in the sizes.
    for (std::uint32_t f = 0; f < 5; ++f) content.audio.push_back(std::vector<std::uint8_t>(882 + 2 * f, std::uint8_t(f)));

    auto bytes = buildQelAvi(content);
    // buildQelAvi reports failure through its result, whose error carries the message.
    ASSERT_TRUE(bytes) << bytes.error().message;
    auto info = readQelAvi(*bytes);
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_EQ(info->version, 3u);
    EXPECT_EQ(info->rate, 25u);
    EXPECT_EQ(info->scale, 2u);
    EXPECT_EQ(info->microsPerFrame, 80'000u);
    EXPECT_EQ(info->branchStarts, content.branchStarts);
    EXPECT_EQ(info->palettes, content.palettes);
    EXPECT_EQ(info->lookups, content.lookups);
    EXPECT_EQ(info->framePalettes, content.framePalettes);
    ASSERT_EQ(info->frameCount(), 5u);
    for (std::uint32_t f = 0; f < 5; ++f) {
        // The frame bytes are looked up at the reported offsets inside the written file.
        EXPECT_TRUE(std::equal(content.frames[f].begin(), content.frames[f].end(), bytes->begin() + info->video[f].offset));
        EXPECT_EQ(info->audio[f].size, content.audio[f].size());
    }
    EXPECT_EQ(info->wave->nChannels, 2u);
    EXPECT_EQ(info->wave->nSamplesPerSec, 11025u);
}

// One writer refusal row: a label, a change made to valid content, and a fragment of the expected
// message.
struct BadContentCase {
    const char* name;
    std::function<void(QelAviContent&)> damage;
    const char* expected;
};

class WriterRefuses : public ::testing::TestWithParam<BadContentCase> {};

// The base content is only dimensions, version and the layout's frames, with no palettes or sound.
// It must build before the damage is applied.
TEST_P(WriterRefuses, ContentThatBreaksTheLayout) {
    TestMovieLayout layout;
    QelAviContent content;
    content.width = layout.width;
    content.height = layout.height;
    content.version = layout.version;
    content.frames = makeFrames(layout);
    ASSERT_TRUE(buildQelAvi(content));
    GetParam().damage(content);
    auto bytes = buildQelAvi(content);
    ASSERT_FALSE(bytes);
    EXPECT_NE(bytes.error().message.find(GetParam().expected), std::string::npos) << bytes.error().message;
}

// Starts {0, 3, 3} repeat a frame; {0, 6} starts at the frame count. A palette comes without its
// packed table, framePalettes names palette 1 when there are no palettes, a wave comes with no
// audio chunks, and frame 2 is empty.
const BadContentCase kBadContent[] = {
    {"BranchNotAscending", [](QelAviContent& c) { c.branchStarts = {0, 3, 3}; }, "branch 2"},
    {"BranchPastEnd", [](QelAviContent& c) { c.branchStarts = {0, 6}; }, "branch 1"},
    {"PaletteWithoutTable", [](QelAviContent& c) { c.palettes = {makePalette(0)}; }, "packed tables"},
    {"PaletteNumberOutOfRange", [](QelAviContent& c) { c.framePalettes = {0, 0, 1, 0, 0, 0}; }, "names palette 1"},
    {"AudioMissing", [](QelAviContent& c) { c.wave = pcmFormat(8000, 1, 8); }, "audio chunks"},
    {"EmptyFrame", [](QelAviContent& c) { c.frames[2].clear(); }, "frame 2 is empty"},
};

// Each row's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Content, WriterRefuses, ::testing::ValuesIn(kBadContent),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace kelvra::qellib::test
