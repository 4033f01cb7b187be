// Qel AVI reading (see avi_reader.h). Stages: the RIFF frame, the header
// list with its stream lists, the Qel extension in the video stream's strd,
// then idx1 against movi. Each stage checks its sizes before it reads.
#include "qellib/avi_reader.h"

#include <algorithm>
#include <string>

#include "common/base/byte_reader.h"
#include "common/lz/lz.h"
#include "qeldrv32/core/frame_format.h"
#include "qeldrv32/validate/frame_validator.h"
#include "qellib/riff_chunks.h"

namespace kelvra::qellib {

namespace {

using riff::fourcc;
using riff::fourccText;
using kelvra::makeError;

// Both avih and strh must hold at least 56 bytes, the span of the fields read and written here.
// The video strf must start with a 40-byte bitmap header.
constexpr std::size_t kAvihSize = 56;
constexpr std::size_t kStrhSize = 56;
constexpr std::size_t kBitmapInfoSize = 40;
// This is the upper bound on the rounded frame duration computed in readHeaderList: at most one
// frame every 60 seconds.
constexpr std::uint32_t kMaxMicrosPerFrame = 60'000'000;

// These are the only strh fields the reader uses: the type code at byte 0, scale at byte 20 and
// rate at byte 24. writeStreamHeader puts them at the same offsets.
struct StreamHeader {
    std::uint32_t type = 0;
    std::uint32_t scale = 0;
    std::uint32_t rate = 0;
};

// One parsed strl list. It keeps the required strh and strf and an optional strd as chunk
// positions in the file, not as copied bytes.
struct StreamList {
    StreamHeader header;
    riff::Chunk format;
    std::optional<riff::Chunk> extension;  // strd
};

// Returns a view of a chunk's data by its recorded offset and size, without copying any bytes.
std::span<const std::uint8_t> dataOf(std::span<const std::uint8_t> file, const riff::Chunk& chunk) {
    return file.subspan(chunk.data, chunk.size);
}

// Parses strl list number `number`, where 0 is the video stream and 1 is the audio stream. The
// `where` text only labels error messages.
kelvra::Result<StreamList> readStreamList(std::span<const std::uint8_t> file, const riff::Chunk& list,
                                          std::size_t number) {
    const std::string where = "stream list " + std::to_string(number);
    // Starts 4 bytes into the list data to step over the 'strl' type code.
    auto chunks = riff::listChunks(file, list.data + 4, list.data + list.size, where);
    if (!chunks) return chunks.error();
    auto strh = riff::findOnly(*chunks, fourcc("strh"), 0, where);
    if (!strh) return strh.error();
    auto strf = riff::findOnly(*chunks, fourcc("strf"), 0, where);
    if (!strf) return strf.error();
    // This size check comes before the loads below, which read up to byte 28 of strh.
    if (strh->size < kStrhSize)
        return makeError("stream header " + std::to_string(number) + " has " + std::to_string(strh->size) +
                         " bytes, fewer than 56");
    StreamList stream;
    const std::uint8_t* h = file.data() + strh->data;
    stream.header.type = kelvra::loadUint32LE(h);
    stream.header.scale = kelvra::loadUint32LE(h + 20);
    stream.header.rate = kelvra::loadUint32LE(h + 24);
    stream.format = *strf;
    // strd is optional here. A second strd is refused rather than one of the two being picked.
    for (const auto& chunk : *chunks) {
        if (chunk.id != fourcc("strd")) continue;
        if (stream.extension) return makeError(where + " holds more than one chunk 'strd'");
        stream.extension = chunk;
    }
    return stream;
}

struct VideoFormat {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Checks the bitmap header of the video strf. Its declared size must lie between 40 bytes and the
// chunk size, the compression code must be QELV, and both dimensions must be positive. A negative
// height is refused outright.
kelvra::Result<VideoFormat> readVideoFormat(std::span<const std::uint8_t> format) {
    kelvra::ByteReader r(format);
    if (format.size() < kBitmapInfoSize)
        return makeError("video format has " + std::to_string(format.size()) + " bytes, fewer than 40");
    const auto headerSize = *r.readUint32LE();
    const auto width = *r.readInt32LE();
    const auto height = *r.readInt32LE();
    r.skip(4);  // planes, bit count
    const auto compression = *r.readUint32LE();
    if (headerSize < kBitmapInfoSize || headerSize > format.size())
        return makeError("video format header size " + std::to_string(headerSize) + " does not fit its chunk");
    if (compression != fourcc("QELV"))
        return makeError("video compression is '" + fourccText(compression) + "', not 'QELV'");
    if (width <= 0 || height <= 0)
        return makeError("video size " + std::to_string(width) + " x " + std::to_string(height) + " is not positive");
    VideoFormat video{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    // Any further limits on the dimensions come from the decoder's validator, not from this
    // function.
    if (auto ok = qeldrv32::validate::validateDimensions(video.width, video.height); !ok) return ok.error();
    return video;
}

// The Qel extension: version, branch starts, palettes, packed tables, the
// palette number of every frame.
kelvra::Status readExtension(std::span<const std::uint8_t> strd, QelAviInfo& info) {
    // The extension is read in this order: 'QELX', version, branch count and starts, palette
    // count, that many 1024-byte palettes, one length-prefixed packed table per palette, then a
    // frame count followed by one palette byte per frame.
    kelvra::ByteReader r(strd);
    const auto magic = r.readUint32LE();
    if (!magic || *magic != fourcc("QELX")) return makeError("the video stream's strd is not a 'QELX' extension");
    const auto version = r.readUint32LE();
    if (!version) return makeError("Qel extension ends before its version");
    if (!qeldrv32::core::versionSupported(*version))
        return makeError("stream version " + std::to_string(*version) + " is above " + std::to_string(qeldrv32::core::kMaxStreamVersion));
    info.version = *version;

    const auto branches = r.readUint32LE();
    if (!branches) return makeError("Qel extension ends before its branch count");
    if (*branches == 0) return makeError("branch count is 0");
    // The count is bounded by the bytes left before the loop runs, which is why the loop reads
    // each start without checking it. For example, 12 bytes left allow at most 3 branches.
    if (*branches > r.remaining() / 4)
        return makeError("branch count " + std::to_string(*branches) + " passes the end of the extension");
    for (std::uint32_t b = 0; b < *branches; ++b) {
        const auto start = *r.readUint32LE();
        if (b == 0 && start != 0) return makeError("branch 0 starts at frame " + std::to_string(start) + ", not 0");
        // Starts must rise strictly, so {0, 5, 5} fails at branch 2.
        if (b > 0 && start <= info.branchStarts.back())
            return makeError("branch " + std::to_string(b) + " starts at frame " + std::to_string(start) +
                             ", not after branch " + std::to_string(b - 1));
        info.branchStarts.push_back(start);
    }

    const auto palettes = r.readUint32LE();
    if (!palettes) return makeError("Qel extension ends before its palette count");
    // This is the same bound as for branches, taken before the resize, so the count cannot force a
    // large allocation. For example, 3000 bytes left allow at most 2 palettes.
    if (*palettes > r.remaining() / kPaletteSize)
        return makeError("palette count " + std::to_string(*palettes) + " passes the end of the extension");
    info.palettes.resize(*palettes);
    for (std::uint32_t p = 0; p < *palettes; ++p) {
        r.readInto(info.palettes[p].data(), kPaletteSize);
        const auto& pal = info.palettes[p];
        // Bytes 768 to 1022, after the 256 colour triples, must be zero. The flag byte at 1023 may
        // hold only 0 or 1.
        for (std::uint32_t i = 768; i < kPaletteFlagByte; ++i) {
            if (pal[i] != 0) return makeError("palette " + std::to_string(p) + " has a nonzero padding byte at " + std::to_string(i));
        }
        if (pal[kPaletteFlagByte] & ~1u)
            return makeError("palette " + std::to_string(p) + " has flag byte " + std::to_string(pal[kPaletteFlagByte]));
    }
    for (std::uint32_t p = 0; p < *palettes; ++p) {
        const auto size = r.readUint32LE();
        if (!size) return makeError("Qel extension ends before the size of packed table " + std::to_string(p));
        const auto packed = r.readBytes(*size);
        if (!packed)
            return makeError("packed table " + std::to_string(p) + " of " + std::to_string(*size) +
                             " bytes passes the end of the extension");
        std::vector<std::uint8_t> unpacked;
        // Each table is unpacked only to prove it is well formed. It must fill exactly 65536 bytes
        // and use up every packed byte, so trailing bytes fail too. Only the packed form is kept
        // in lookups.
        const auto result = kelvra::lz::unpackToVector(*packed, kLookupTableSize, unpacked);
        if (!result.ok() || result.produced != kLookupTableSize || result.consumed != packed->size())
            return makeError("packed table " + std::to_string(p) + " does not unpack to exactly 65536 bytes");
        info.lookups.emplace_back(packed->begin(), packed->end());
    }

    const auto frames = r.readUint32LE();
    if (!frames) return makeError("Qel extension ends before its frame count");
    // The frame count here is the number of palette bytes. This count, not the contents of movi,
    // sets how many frames the index must describe.
    const auto numbers = r.readBytes(*frames);
    if (!numbers)
        return makeError("frame count " + std::to_string(*frames) + " in the extension passes its end");
    info.framePalettes.assign(numbers->begin(), numbers->end());
    for (std::size_t f = 0; f < info.framePalettes.size(); ++f) {
        const unsigned n = info.framePalettes[f];
        // With no palettes, every frame must name palette 0. Otherwise the number must be a valid
        // palette index; for example, 3 palettes allow 0 to 2.
        if (info.palettes.empty() ? n != 0 : n >= info.palettes.size())
            return makeError("frame " + std::to_string(f) + " names palette " + std::to_string(n) + " of " +
                             std::to_string(info.palettes.size()));
    }
    // A single branch starts at 0 and always passes. With more than one, the last start must lie
    // below the frame count, so starts {0, 4} with 4 frames fail. Because starts rise, checking
    // the last one covers them all.
    if (info.branchStarts.back() >= std::max<std::size_t>(info.framePalettes.size(), 1) && info.branchStarts.size() > 1)
        return makeError("branch " + std::to_string(info.branchStarts.size() - 1) + " starts at frame " +
                         std::to_string(info.branchStarts.back()) + ", not below the frame count " +
                         std::to_string(info.framePalettes.size()));
    return kelvra::success();
}

// One idx1 entry checked against the chunk it names inside movi.
kelvra::Result<ChunkSpan> indexedChunk(std::span<const std::uint8_t> file, const riff::Chunk& movi,
                                       std::size_t entry, std::uint32_t id, std::uint32_t offset,
                                       std::uint32_t size) {
    const std::size_t moviStart = movi.data;  // the 'movi' code: idx1 offsets count from here
    const std::size_t moviEnd = movi.data + movi.size;
    const std::string name = "index entry " + std::to_string(entry) + " ('" + fourccText(id) + "')";
    // The checks run in this order so that no subtraction wraps. Offset 4 or more puts the chunk
    // past the 'movi' code; the offset must not pass the list length; then 8 bytes must remain for
    // the chunk header. With a 100-byte movi list, offset 92 passes and leaves room only for a
    // zero-size chunk.
    if (offset < 4 || offset > moviEnd - moviStart || moviEnd - moviStart - offset < 8)
        return makeError(name + " has offset " + std::to_string(offset) + " outside the movi list");
    const std::size_t at = moviStart + offset;
    // The checks above guarantee at + 8 is at most moviEnd, so the right-hand side cannot wrap.
    if (size > moviEnd - at - 8)
        return makeError(name + " has size " + std::to_string(size) + ", which passes the end of the movi list");
    const std::uint32_t storedId = kelvra::loadUint32LE(file.data() + at);
    const std::uint32_t storedSize = kelvra::loadUint32LE(file.data() + at + 4);
    // The entry must agree with the chunk header it points to, in both code and size.
    if (storedId != id || storedSize != size)
        return makeError(name + " points at chunk '" + fourccText(storedId) + "' of size " +
                         std::to_string(storedSize) + ", not at its own chunk of size " + std::to_string(size));
    // The returned span skips the 8-byte chunk header, so its offset addresses the frame or sample
    // bytes themselves.
    return ChunkSpan{static_cast<std::uint32_t>(at + 8), size};
}

// Must run after readHeaderList, because it takes the frame count from the extension and uses wave
// to decide whether entries alternate. It fills video, and audio when there is sound, in frame
// order.
kelvra::Status readIndex(std::span<const std::uint8_t> file, const riff::Chunk& movi, const riff::Chunk& idx1,
                         QelAviInfo& info) {
    if (idx1.size % kIndexEntrySize != 0)
        return makeError("idx1 size " + std::to_string(idx1.size) + " is not a multiple of 16");
    const std::size_t entries = idx1.size / kIndexEntrySize;
    const std::size_t frames = info.framePalettes.size();
    const std::size_t perFrame = info.wave ? 2 : 1;
    // For example, 10 frames with sound need exactly 20 entries, and 10 frames without sound need
    // exactly 10.
    if (entries != frames * perFrame)
        return makeError("idx1 has " + std::to_string(entries) + " entries; " + std::to_string(frames) +
                         " frames" + (info.wave ? " with sound" : "") + " need " + std::to_string(frames * perFrame));
    const std::uint8_t* e = file.data() + idx1.data;
    for (std::size_t i = 0; i < entries; ++i, e += kIndexEntrySize) {
        // With sound, entries alternate video then audio, so entry 5 is the audio chunk of frame
        // 2.
        const bool audio = info.wave && (i % 2 == 1);
        const std::uint32_t expected = audio ? fourcc("01wb") : fourcc("00dc");
        const std::uint32_t id = kelvra::loadUint32LE(e);
        const std::uint32_t flags = kelvra::loadUint32LE(e + 4);
        if (id != expected)
            return makeError("index entry " + std::to_string(i) + " is '" + fourccText(id) + "', expected '" +
                             fourccText(expected) + "'");
        auto chunk = indexedChunk(file, movi, i, id, kelvra::loadUint32LE(e + 8), kelvra::loadUint32LE(e + 12));
        if (!chunk) return chunk.error();
        const std::size_t frame = i / perFrame;
        if (!audio) {
            if (chunk->size == 0) return makeError("video chunk of frame " + std::to_string(frame) + " is empty");
            info.video.push_back(*chunk);
        } else {
            // Audio chunks must hold whole blocks; with nBlockAlign 4, a 6-byte chunk fails.
            if (chunk->size == 0 || chunk->size % info.wave->nBlockAlign != 0)
                return makeError("audio chunk of frame " + std::to_string(frame) + " has " +
                                 std::to_string(chunk->size) + " bytes, not a positive multiple of the block size " +
                                 std::to_string(info.wave->nBlockAlign));
            info.audio.push_back(*chunk);
        }
        // Only video entries say which frames are key frames; other writers
        // flag every audio entry, which is as good.
        if (audio) continue;
        // frame always names the entry just pushed, because video entries arrive one per frame and
        // in order.
        const auto& video = info.video[frame];
        const bool key = isIntraFrame(file.data() + video.offset, video.size);
        // The key-frame flag must match the frame's own first bytes in both directions. A flagged
        // delta frame fails, and so does an unflagged intra frame.
        if (((flags & kIndexKeyFrame) != 0) != key)
            return makeError("index entry " + std::to_string(i) + (key ? " lacks" : " carries") +
                             " the key-frame flag, but frame " + std::to_string(frame) + " is " +
                             (key ? "intra" : "a delta frame"));
    }
    // The raw entries are copied only after every one of them has passed.
    info.index.assign(file.data() + idx1.data, file.data() + idx1.data + idx1.size);
    return kelvra::success();
}

// Walks hdrl: the avih size, up to two strl lists, the video format and rate, the Qel extension,
// then the optional audio format. Only the size of avih is checked; none of its fields are read.
kelvra::Status readHeaderList(std::span<const std::uint8_t> file, const riff::Chunk& hdrl, QelAviInfo& info) {
    auto chunks = riff::listChunks(file, hdrl.data + 4, hdrl.data + hdrl.size, "the header list");
    if (!chunks) return chunks.error();
    auto avih = riff::findOnly(*chunks, fourcc("avih"), 0, "the header list");
    if (!avih) return avih.error();
    if (avih->size < kAvihSize)
        return makeError("main header has " + std::to_string(avih->size) + " bytes, fewer than 56");
    std::vector<StreamList> streams;
    for (const auto& chunk : *chunks) {
        // Chunks that are not strl lists are passed over. A third strl list fails rather than
        // being ignored.
        if (chunk.listType != fourcc("strl")) continue;
        if (streams.size() == 2) return makeError("the movie has more than two streams");
        auto stream = readStreamList(file, chunk, streams.size());
        if (!stream) return stream.error();
        streams.push_back(*stream);
    }
    if (streams.empty() || streams[0].header.type != fourcc("vids"))
        return makeError("stream 0 is not a video stream");
    const StreamList& video = streams[0];
    auto format = readVideoFormat(dataOf(file, video.format));
    if (!format) return format.error();
    info.width = format->width;
    info.height = format->height;
    if (video.header.rate == 0 || video.header.scale == 0)
        return makeError("video rate " + std::to_string(video.header.rate) + " / " +
                         std::to_string(video.header.scale) + " is not a frame rate");
    // Rounds scale / rate seconds to the nearest microsecond. Rate 15 with scale 1 gives (1000000
    // + 7) / 15 = 66667, and rate 30000 with scale 1001 gives 33367. The 64-bit product keeps
    // scale * 1000000 from overflowing.
    const std::uint64_t micros = (std::uint64_t(video.header.scale) * 1'000'000 + video.header.rate / 2) / video.header.rate;
    // A result of zero comes from a rate far above scale; for example, rate 3000000 with scale 1
    // gives 2500000 / 3000000 = 0.
    if (micros == 0 || micros > kMaxMicrosPerFrame)
        return makeError("video rate " + std::to_string(video.header.rate) + " / " +
                         std::to_string(video.header.scale) + " is out of range");
    info.rate = video.header.rate;
    info.scale = video.header.scale;
    info.microsPerFrame = static_cast<std::uint32_t>(micros);
    if (!video.extension) return makeError("the video stream has no strd chunk: not a Qel movie");
    // The extension is parsed before the audio stream. Both the extension and wave must be filled
    // before readIndex runs.
    if (auto ok = readExtension(dataOf(file, *video.extension), info); !ok) return ok;
    // A second stream must be an audio stream, and parsePcmFormat decides which formats are
    // accepted.
    if (streams.size() == 2) {
        if (streams[1].header.type != fourcc("auds")) return makeError("stream 1 is not an audio stream");
        auto wave = parsePcmFormat(dataOf(file, streams[1].format));
        if (!wave) return wave.error();
        info.wave = *wave;
    }
    return kelvra::success();
}

}  // namespace

// Checks the 12-byte RIFF header, finds hdrl, movi and idx1 among the top-level chunks, then fills
// info from hdrl before idx1. The index checks depend on the frame count and sound taken from the
// header list.
kelvra::Result<QelAviInfo> readQelAvi(std::span<const std::uint8_t> file) {
    if (file.size() < 12 || kelvra::loadUint32LE(file.data()) != fourcc("RIFF") ||
        kelvra::loadUint32LE(file.data() + 8) != fourcc("AVI "))
        return makeError("not a RIFF AVI file");
    const std::uint32_t riffSize = kelvra::loadUint32LE(file.data() + 4);
    // riffSize counts from byte 8. It must cover at least the 'AVI ' code and stay within the
    // file. Since the file has at least 12 bytes here, file.size() - 8 cannot wrap. Bytes after
    // the RIFF chunk are never read.
    if (riffSize < 4 || riffSize > file.size() - 8)
        return makeError("RIFF size " + std::to_string(riffSize) + " does not fit the file of " +
                         std::to_string(file.size()) + " bytes");
    // The top-level chunks lie between the 'AVI ' code and the end given by riffSize.
    auto top = riff::listChunks(file, 12, 8 + std::size_t(riffSize), "the RIFF file");
    if (!top) return top.error();
    auto hdrl = riff::findOnly(*top, fourcc("LIST"), fourcc("hdrl"), "the RIFF file");
    if (!hdrl) return hdrl.error();
    auto movi = riff::findOnly(*top, fourcc("LIST"), fourcc("movi"), "the RIFF file");
    if (!movi) return movi.error();
    auto idx1 = riff::findOnly(*top, fourcc("idx1"), 0, "the RIFF file");
    if (!idx1) return idx1.error();

    QelAviInfo info;
    if (auto ok = readHeaderList(file, *hdrl, info); !ok) return ok.error();
    if (auto ok = readIndex(file, *movi, *idx1, info); !ok) return ok.error();
    return info;
}

}  // namespace kelvra::qellib
