// Qel AVI writing (see avi_writer.h). Chunk sizes are patched once their
// contents are known; idx1 offsets count from the 'movi' code.
#include "qellib/avi_writer.h"

#include <algorithm>
#include <limits>
#include <string>

#include "common/base/byte_writer.h"
#include "common/base/file_io.h"
#include "qeldrv32/core/frame_format.h"

namespace kelvra::qellib {

namespace {

// These are avih flag bits: the file carries an idx1 index, and with sound the two streams are
// interleaved in movi.
constexpr std::uint32_t kAvifHasIndex = 0x10;
constexpr std::uint32_t kAvifInterleaved = 0x100;

// Refuses bad content before any byte is written. It covers version, picture size, rate, branch
// starts, palette padding, palette numbers, empty frames and audio block sizes, mirroring most of
// the reader's checks.
kelvra::Status checkContent(const QelAviContent& c) {
    const std::size_t frames = c.frames.size();
    if (!qeldrv32::core::versionSupported(c.version))
        return kelvra::makeError("stream version " + std::to_string(c.version) + " is above " +
                                 std::to_string(qeldrv32::core::kMaxStreamVersion));
    // Each side must fit the 16-bit rectangle fields that writeStreamHeader stores it in.
    if (c.width == 0 || c.height == 0 || c.width > 0x7FFF || c.height > 0x7FFF)
        return kelvra::makeError("frame size " + std::to_string(c.width) + " x " + std::to_string(c.height) + " is out of range");
    if (c.rate == 0 || c.scale == 0) return kelvra::makeError("frame rate " + std::to_string(c.rate) + " / " + std::to_string(c.scale) + " is not a rate");
    if (c.branchStarts.empty() || c.branchStarts[0] != 0) return kelvra::makeError("branch 0 must start at frame 0");
    for (std::size_t b = 1; b < c.branchStarts.size(); ++b) {
        // Every start after the first must rise and stay below the frame count. With no frames,
        // only the single start 0 passes.
        if (c.branchStarts[b] <= c.branchStarts[b - 1] || c.branchStarts[b] >= frames)
            return kelvra::makeError("branch " + std::to_string(b) + " start " + std::to_string(c.branchStarts[b]) +
                                     " is not ascending and below the frame count " + std::to_string(frames));
    }
    // There must be exactly one packed table per palette, because writeExtension writes no
    // separate table count.
    if (c.lookups.size() != c.palettes.size())
        return kelvra::makeError(std::to_string(c.palettes.size()) + " palettes but " + std::to_string(c.lookups.size()) + " packed tables");
    for (std::size_t p = 0; p < c.palettes.size(); ++p) {
        const auto& pal = c.palettes[p];
        if (std::any_of(pal.begin() + 768, pal.begin() + kPaletteFlagByte, [](std::uint8_t v) { return v != 0; }) ||
            (pal[kPaletteFlagByte] & ~1u))
            return kelvra::makeError("palette " + std::to_string(p) + " has nonzero padding");
    }
    // An empty framePalettes means every frame uses palette 0, and writeExtension then writes
    // zeros.
    if (!c.framePalettes.empty()) {
        if (c.framePalettes.size() != frames)
            return kelvra::makeError(std::to_string(c.framePalettes.size()) + " palette numbers for " + std::to_string(frames) + " frames");
        for (std::size_t f = 0; f < frames; ++f) {
            const unsigned n = c.framePalettes[f];
            if (c.palettes.empty() ? n != 0 : n >= c.palettes.size())
                return kelvra::makeError("frame " + std::to_string(f) + " names palette " + std::to_string(n));
        }
    }
    for (std::size_t f = 0; f < frames; ++f)
        if (c.frames[f].empty()) return kelvra::makeError("frame " + std::to_string(f) + " is empty");
    if (c.wave) {
        if (c.audio.size() != frames)
            return kelvra::makeError(std::to_string(c.audio.size()) + " audio chunks for " + std::to_string(frames) + " frames");
        // With sound, every frame needs exactly one audio chunk holding a whole number of blocks.
        for (std::size_t f = 0; f < frames; ++f)
            if (c.audio[f].empty() || c.audio[f].size() % c.wave->nBlockAlign != 0)
                return kelvra::makeError("audio chunk of frame " + std::to_string(f) + " is not a positive number of sample frames");
    }
    return kelvra::success();
}

// Writes the code and a zero size to patch later, then returns where the data starts. endChunk
// takes that position.
std::size_t beginChunk(kelvra::ByteWriter& w, const char* id) {
    w.writeText(id);
    w.writeUint32LE(0);
    return w.size();
}
// Patches the size field 4 bytes before dataStart with the count of bytes written since. An odd
// size gets one zero pad byte that the size does not count, so a 5-byte chunk records 5 and takes
// 6.
void endChunk(kelvra::ByteWriter& w, std::size_t dataStart) {
    w.patchUint32LE(dataStart - 4, static_cast<std::uint32_t>(w.size() - dataStart));
    if ((w.size() - dataStart) & 1) w.writeUint8(0);
}
// Returns the data start of the LIST chunk, which is where the type code sits. The list size
// therefore includes those 4 bytes.
std::size_t beginList(kelvra::ByteWriter& w, const char* type) {
    const std::size_t start = beginChunk(w, "LIST");
    w.writeText(type);
    return start;
}

// Writes the 56-byte strh, with scale and rate at bytes 20 and 24 where readStreamList reads them.
// A null handler is written as a zero code.
void writeStreamHeader(kelvra::ByteWriter& w, const char* type, const char* handler, std::uint32_t scale,
                       std::uint32_t rate, std::uint32_t length, std::uint32_t bufferSize, std::uint32_t sampleSize,
                       std::uint32_t width, std::uint32_t height) {
    const std::size_t at = beginChunk(w, "strh");
    w.writeText(type);
    if (handler) w.writeText(handler); else w.writeUint32LE(0);
    w.writeUint32LE(0);   // flags
    w.writeUint16LE(0);   // priority
    w.writeUint16LE(0);   // language
    w.writeUint32LE(0);   // initial frames
    w.writeUint32LE(scale);
    w.writeUint32LE(rate);
    w.writeUint32LE(0);   // start
    w.writeUint32LE(length);
    w.writeUint32LE(bufferSize);
    w.writeUint32LE(0xFFFFFFFF);  // quality: default
    w.writeUint32LE(sampleSize);
    // These are the frame rectangle: left and top 0, right and bottom the picture size truncated
    // to 16 bits.
    w.writeUint16LE(0);
    w.writeUint16LE(0);
    w.writeUint16LE(static_cast<std::uint16_t>(width));
    w.writeUint16LE(static_cast<std::uint16_t>(height));
    endChunk(w, at);
}

// Writes the strd in the exact order readExtension reads it back. Each packed table is prefixed by
// its byte count.
void writeExtension(kelvra::ByteWriter& w, const QelAviContent& c) {
    const std::size_t at = beginChunk(w, "strd");
    w.writeText("QELX");
    w.writeUint32LE(c.version);
    w.writeUint32LE(static_cast<std::uint32_t>(c.branchStarts.size()));
    for (auto start : c.branchStarts) w.writeUint32LE(start);
    w.writeUint32LE(static_cast<std::uint32_t>(c.palettes.size()));
    for (const auto& pal : c.palettes) w.writeBytes(pal);
    for (const auto& lookup : c.lookups) {
        w.writeUint32LE(static_cast<std::uint32_t>(lookup.size()));
        w.writeBytes(lookup);
    }
    w.writeUint32LE(static_cast<std::uint32_t>(c.frames.size()));
    if (c.framePalettes.empty()) w.writeZeros(c.frames.size()); else w.writeBytes(c.framePalettes);
    endChunk(w, at);
}

void writeWaveFormat(kelvra::ByteWriter& w, const QELWAVEFORMAT& f) {
    const std::size_t at = beginChunk(w, "strf");
    writePcmFormat(w, f);
    endChunk(w, at);
}

void writeHeaderList(kelvra::ByteWriter& w, const QelAviContent& c) {
    std::size_t largestFrame = 0, largestAudio = 0, audioBytes = 0;
    for (const auto& f : c.frames) largestFrame = std::max(largestFrame, f.size());
    for (const auto& a : c.audio) { largestAudio = std::max(largestAudio, a.size()); audioBytes += a.size(); }
    const std::uint32_t frames = static_cast<std::uint32_t>(c.frames.size());
    // Uses the same rounding as the reader, so rate 15 with scale 1 gives 66667 microseconds per
    // frame.
    const std::uint64_t micros = (std::uint64_t(c.scale) * 1'000'000 + c.rate / 2) / c.rate;
    // A peak data rate: the largest frame plus the largest audio chunk, times frames per second,
    // capped to 32 bits. For example, 20000-byte frames at 15/1 give 300000.
    const std::uint32_t bytesPerSecond = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        0xFFFFFFFF, (largestFrame + largestAudio) * std::uint64_t(c.rate) / c.scale));

    const std::size_t hdrl = beginList(w, "hdrl");
    const std::size_t avih = beginChunk(w, "avih");
    w.writeUint32LE(static_cast<std::uint32_t>(micros));
    w.writeUint32LE(bytesPerSecond);
    w.writeUint32LE(0);  // padding granularity
    w.writeUint32LE(kAvifHasIndex | (c.wave ? kAvifInterleaved : 0));
    w.writeUint32LE(frames);
    w.writeUint32LE(0);  // initial frames
    w.writeUint32LE(c.wave ? 2 : 1);
    // The suggested buffer size is the largest video chunk plus the largest audio chunk plus 16
    // bytes.
    w.writeUint32LE(static_cast<std::uint32_t>(largestFrame + largestAudio + 16));
    w.writeUint32LE(c.width);
    w.writeUint32LE(c.height);
    w.writeZeros(16);
    endChunk(w, avih);

    const std::size_t video = beginList(w, "strl");
    writeStreamHeader(w, "vids", "QELV", c.scale, c.rate, frames, static_cast<std::uint32_t>(largestFrame), 0,
                      c.width, c.height);
    const std::size_t strf = beginChunk(w, "strf");
    // The 40-byte bitmap header: size, width, height, planes, bit count, the QELV code, and image
    // size at 2 bytes per pixel. The 16 trailing zero bytes complete the 40.
    w.writeUint32LE(40);
    w.writeUint32LE(c.width);
    w.writeUint32LE(c.height);
    w.writeUint16LE(1);   // planes
    w.writeUint16LE(16);  // bits per pixel
    w.writeText("QELV");
    w.writeUint32LE(c.width * c.height * 2);
    w.writeZeros(16);
    endChunk(w, strf);
    // strd follows strf inside the video strl, which is where readStreamList looks for it.
    writeExtension(w, c);
    endChunk(w, video);

    if (c.wave) {
        const std::size_t audio = beginList(w, "strl");
        // For PCM, rate over scale is nAvgBytesPerSec over nBlockAlign, i.e. blocks per second,
        // and length counts blocks. For example, 16-bit stereo at 22050 Hz has a block of 4 and
        // 88200 bytes per second, giving 22050 blocks per second.
        writeStreamHeader(w, "auds", nullptr, c.wave->nBlockAlign, c.wave->nAvgBytesPerSec,
                          static_cast<std::uint32_t>(audioBytes / c.wave->nBlockAlign),
                          static_cast<std::uint32_t>(largestAudio), c.wave->nBlockAlign, 0, 0);
        writeWaveFormat(w, *c.wave);
        endChunk(w, audio);
    }
    endChunk(w, hdrl);
}

struct IndexEntry {
    const char* id;
    std::uint32_t flags;
    std::uint32_t offset;
    std::uint32_t size;
};

}  // namespace

// Builds the whole file in memory. The order is the RIFF header, hdrl, then movi with one 00dc
// chunk per frame (each followed by its 01wb chunk when there is sound), then idx1. The RIFF size
// is patched last.
kelvra::Result<std::vector<std::uint8_t>> buildQelAvi(const QelAviContent& content) {
    if (auto ok = checkContent(content); !ok) return ok.error();
    std::uint64_t payload = 0;
    // Each chunk costs its data, an 8-byte header, at most one pad byte and a 16-byte index entry.
    // The cap leaves room below 2^32 for the headers and the extension.
    for (const auto& f : content.frames) payload += f.size() + 9 + 16;
    for (const auto& a : content.audio) payload += a.size() + 9 + 16;
    if (payload > 0xF0000000ull) return kelvra::makeError("the movie would pass the 4 GB limit of an AVI file");

    kelvra::ByteWriter w;
    w.bytes().reserve(static_cast<std::size_t>(payload) + 4096 + content.palettes.size() * 2048);
    const std::size_t riff = beginChunk(w, "RIFF");
    w.writeText("AVI ");
    writeHeaderList(w, content);

    std::vector<IndexEntry> index;
    const std::size_t movi = beginList(w, "movi");
    const std::size_t moviCode = movi;  // offsets count from the 'movi' code
    for (std::size_t f = 0; f < content.frames.size(); ++f) {
        const auto& frame = content.frames[f];
        const std::uint32_t flags = isIntraFrame(frame.data(), frame.size()) ? kIndexKeyFrame : 0;
        // The offset is taken before beginChunk, so it points at the chunk's code as indexedChunk
        // expects. The first entry therefore gets 4.
        index.push_back({"00dc", flags, static_cast<std::uint32_t>(w.size() - moviCode), static_cast<std::uint32_t>(frame.size())});
        const std::size_t v = beginChunk(w, "00dc");
        w.writeBytes(frame);
        endChunk(w, v);
        if (content.wave) {
            const auto& audio = content.audio[f];
            // The audio entry copies its video frame's key flag; the reader ignores flags on audio
            // entries.
            index.push_back({"01wb", flags, static_cast<std::uint32_t>(w.size() - moviCode), static_cast<std::uint32_t>(audio.size())});
            const std::size_t a = beginChunk(w, "01wb");
            w.writeBytes(audio);
            endChunk(w, a);
        }
    }
    endChunk(w, movi);

    // idx1 follows movi inside the RIFF chunk, and the RIFF size is patched only after idx1 ends.
    const std::size_t idx1 = beginChunk(w, "idx1");
    for (const auto& e : index) {
        w.writeText(e.id);
        w.writeUint32LE(e.flags);
        w.writeUint32LE(e.offset);
        w.writeUint32LE(e.size);
    }
    endChunk(w, idx1);
    endChunk(w, riff);
    return std::move(w.bytes());
}

// Content errors return before the file is touched. Otherwise the complete buffer goes to
// writeFileAtomically in one call.
kelvra::Status writeQelAvi(const std::filesystem::path& path, const QelAviContent& content) {
    auto bytes = buildQelAvi(content);
    if (!bytes) return bytes.error();
    return kelvra::writeFileAtomically(path, *bytes);
}

}  // namespace kelvra::qellib
