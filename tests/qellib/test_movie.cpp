// Test movies laid out byte by byte (see test_movie.h).
#include "tests/qellib/test_movie.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "common/lz/lz.h"
#include "qeldrv32/encode/frame_encoder.h"

namespace kelvra::qellib::test {

namespace {

// Little appenders kept apart from the library's own writer on purpose.
struct Bytes {
    std::vector<std::uint8_t> v;
    void u8(std::uint8_t x) { v.push_back(x); }
    // Values are written least significant byte first, which is the little-endian order RIFF uses.
    void u16(std::uint16_t x) { u8(std::uint8_t(x)); u8(std::uint8_t(x >> 8)); }
    void u32(std::uint32_t x) { u16(std::uint16_t(x)); u16(std::uint16_t(x >> 16)); }
    // text writes exactly four characters, so every id passed must be four characters long; "AVI "
    // keeps its trailing space.
    void text(const char* s) { for (int i = 0; i < 4; ++i) u8(std::uint8_t(s[i])); }
    void raw(const std::vector<std::uint8_t>& b) { v.insert(v.end(), b.begin(), b.end()); }
    std::size_t size() const { return v.size(); }
    // put32 overwrites four bytes already written, little-endian, and never grows v.
    void put32(std::size_t at, std::uint32_t x) { for (int i = 0; i < 4; ++i) v[at + i] = std::uint8_t(x >> (8 * i)); }
    // Chunk header with a size patched by close().
    std::size_t open(const char* id) { text(id); u32(0); return size(); }
    // Writes the data length, without the 8-byte header, into the size word 4 bytes before data,
    // then pads an odd length with one zero byte the size leaves out: a 5-byte chunk records 5 and
    // takes 6 bytes. An enclosing chunk closed later counts the pad.
    void close(std::size_t data) {
        put32(data - 4, std::uint32_t(size() - data));
        if ((size() - data) & 1) u8(0);
    }
};

}  // namespace

// One FrameEncoder is kept across all frames, so its state carries from frame to frame. Frames
// where f % keyInterval is 0 are intra frames, odd frames use Block chroma and even ones Full.
// When lumaPlanes is given, it gets the encoder's luma plane after each frame.
std::vector<std::vector<std::uint8_t>> makeFrames(const TestMovieLayout& layout,
                                                  std::vector<std::vector<std::uint8_t>>* lumaPlanes) {
    qeldrv32::encode::FrameEncoder encoder(layout.width, layout.height, layout.version);
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::uint32_t f = 0; f < layout.frames; ++f) {
        auto target = qeldrv32::encode::Planes::blank(layout.width, layout.height);
        for (std::uint32_t y = 0; y < layout.height; ++y)
            for (std::uint32_t x = 0; x < layout.width; ++x)
                target.luma[y * layout.width + x] = std::uint8_t((x * 2 + y + f * 3) & 63);
        for (std::size_t i = 0; i < target.chroma.size(); ++i)
            target.chroma[i] = qeldrv32::encode::chromaWord((i + f) % 32, (i / 3 + 2 * f) % 32);
        qeldrv32::encode::FrameOptions options;
        options.intra = f % layout.keyInterval == 0;
        options.chroma = f % 2 ? qeldrv32::encode::ChromaMode::Block : qeldrv32::encode::ChromaMode::Full;
        auto frame = encoder.encode(target, options);
        // A failed encode throws, so a bad layout stops the test instead of building a short
        // movie.
        if (!frame) throw std::runtime_error(frame.error().message);
        frames.push_back(std::move(*frame));
        if (lumaPlanes) lumaPlanes->push_back(encoder.planes().luma);
    }
    return frames;
}

// Three bytes per entry fill the first 768 bytes, and the first byte of each entry depends on
// number; the rest stays zero except the flag byte, which holds number's low bit.
Palette makePalette(std::uint32_t number) {
    Palette p{};
    for (int i = 0; i < 256; ++i) {
        p[3 * i] = std::uint8_t(i + number);
        p[3 * i + 1] = std::uint8_t(255 - i);
        p[3 * i + 2] = std::uint8_t(i / 2);
    }
    p[kPaletteFlagByte] = std::uint8_t(number & 1);
    return p;
}

std::vector<std::uint8_t> makePackedLookup(std::uint32_t number) {
    std::vector<std::uint8_t> table(kLookupTableSize);
    // Each run of 64 bytes shares one value offset by number; the table is kept in the packed form
    // that getLookup is checked against.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = std::uint8_t((i >> 6) + number);
    return kelvra::lz::pack(table);
}

std::vector<std::uint8_t> makeAudio(const TestMovieLayout& layout, std::uint32_t frame) {
    std::vector<std::uint8_t> samples(layout.audioBytesPerFrame);
    // Byte i of a frame's sound is frame + i mod 256, so the first byte identifies the frame.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::uint8_t(frame + i);
    return samples;
}

// Writes RIFF AVI: hdrl with avih, a video strl and an optional audio strl, then movi with each
// frame's 00dc chunk followed by its 01wb chunk, then idx1. The offsets kept in out let tests find
// and patch single fields.
TestAvi buildTestAvi(const TestMovieLayout& layout) {
    TestAvi out;
    out.frames = makeFrames(layout);
    Bytes b;
    const auto riff = b.open("RIFF");
    // riffSize is the offset of the RIFF size word, not a size; strdSize and idx1Size likewise
    // point at their chunks' size words.
    out.riffSize = riff - 4;
    b.text("AVI ");
    const auto hdrl = b.open("LIST");
    b.text("hdrl");
    const auto avih = b.open("avih");
    // Microseconds per frame, 1 000 000 / rate: 40 000 at 25 frames a second.
    b.u32(1'000'000 / layout.rate);
    // The flags word 0x10 marks the file as having an idx1 index; the stream count is 2 with sound
    // and 1 without.
    b.u32(0); b.u32(0); b.u32(0x10); b.u32(layout.frames); b.u32(0); b.u32(layout.audio ? 2 : 1);
    b.u32(0); b.u32(layout.width); b.u32(layout.height);
    for (int i = 0; i < 4; ++i) b.u32(0);
    b.close(avih);

    const auto strl = b.open("LIST");
    b.text("strl");
    const auto strh = b.open("strh");
    b.text("vids"); b.text("QELV"); b.u32(0); b.u16(0); b.u16(0); b.u32(0);
    b.u32(1);  // scale
    // Scale 1 with rate layout.rate gives rate frames a second; videoRate is the offset of the
    // rate word.
    out.videoRate = b.size();
    b.u32(layout.rate);
    b.u32(0); b.u32(layout.frames); b.u32(0); b.u32(0xFFFFFFFF); b.u32(0);
    b.u16(0); b.u16(0); b.u16(std::uint16_t(layout.width)); b.u16(std::uint16_t(layout.height));
    b.close(strh);
    const auto strf = b.open("strf");
    // A 40-byte bitmap header: width, height, one plane, 16 bits per pixel, QELV compression and
    // an image size of two bytes per pixel.
    b.u32(40); b.u32(layout.width); b.u32(layout.height); b.u16(1); b.u16(16);
    out.videoCompression = b.size();
    b.text("QELV");
    b.u32(layout.width * layout.height * 2); b.u32(0); b.u32(0); b.u32(0); b.u32(0);
    b.close(strf);
    // strd holds QELX, the version, the branch starts, the palettes, each packed lookup after its
    // length, and one palette number byte per frame.
    const auto strd = b.open("strd");
    out.strdSize = strd - 4;
    out.strdMagic = b.size();
    b.text("QELX");
    out.version = b.size();
    b.u32(layout.version);
    out.branchCount = b.size();
    b.u32(std::uint32_t(layout.branchStarts.size()));
    for (auto s : layout.branchStarts) b.u32(s);
    out.paletteCount = b.size();
    b.u32(layout.palettes);
    out.firstPalette = b.size();
    for (std::uint32_t p = 0; p < layout.palettes; ++p) {
        const auto pal = makePalette(p);
        b.raw(std::vector<std::uint8_t>(pal.begin(), pal.end()));
    }
    out.firstLookupSize = b.size();
    for (std::uint32_t p = 0; p < layout.palettes; ++p) {
        const auto packed = makePackedLookup(p);
        b.u32(std::uint32_t(packed.size()));
        b.raw(packed);
    }
    out.framePaletteCount = b.size();
    b.u32(layout.frames);
    // Frame f uses palette f % palettes; with no palettes every byte is 0 and no modulo by zero is
    // taken.
    for (std::uint32_t f = 0; f < layout.frames; ++f) b.u8(layout.palettes ? std::uint8_t(f % layout.palettes) : 0);
    b.close(strd);
    b.close(strl);

    if (layout.audio) {
        const auto astrl = b.open("LIST");
        b.text("strl");
        const auto astrh = b.open("strh");
        b.text("auds"); b.u32(0); b.u32(0); b.u16(0); b.u16(0); b.u32(0);
        // Scale 2 and rate 44100 give 22050 blocks a second, matching the 2-byte blocks below; the
        // length counts blocks, so total bytes / 2.
        b.u32(2); b.u32(44100); b.u32(0); b.u32(layout.frames * layout.audioBytesPerFrame / 2);
        b.u32(0); b.u32(0xFFFFFFFF); b.u32(2); b.u32(0); b.u32(0);
        b.close(astrh);
        const auto astrf = b.open("strf");
        out.audioFormat = b.size();
        // PCM tag 1, one channel, 22050 Hz, 44100 bytes a second, 2-byte blocks, 16 bits.
        b.u16(1); b.u16(1); b.u32(22050); b.u32(44100); b.u16(2); b.u16(16);
        b.close(astrf);
        b.close(astrl);
    }
    b.close(hdrl);

    struct Entry { const char* id; std::uint32_t flags, offset, size; };
    std::vector<Entry> entries;
    const auto movi = b.open("LIST");
    out.moviCode = b.size();
    b.text("movi");
    for (std::uint32_t f = 0; f < layout.frames; ++f) {
        const auto& frame = out.frames[f];
        // Key frames get 0x10 in the index, and each audio entry copies the flag of its frame.
        const std::uint32_t key = f % layout.keyInterval == 0 ? 0x10 : 0;
        if (f == 0) out.firstVideoChunk = b.size();
        // Offsets are measured from the 'movi' word, so the first chunk sits at offset 4; sizes
        // leave out the header and the pad byte.
        entries.push_back({"00dc", key, std::uint32_t(b.size() - out.moviCode), std::uint32_t(frame.size())});
        const auto v = b.open("00dc");
        b.raw(frame);
        b.close(v);
        if (layout.audio) {
            const auto samples = makeAudio(layout, f);
            entries.push_back({"01wb", key, std::uint32_t(b.size() - out.moviCode), std::uint32_t(samples.size())});
            const auto a = b.open("01wb");
            b.raw(samples);
            b.close(a);
        }
    }
    b.close(movi);
    // idx1 follows movi inside RIFF, with one 16-byte entry per chunk in file order.
    const auto idx1 = b.open("idx1");
    out.idx1Size = idx1 - 4;
    out.idx1 = idx1;
    for (const auto& e : entries) { b.text(e.id); b.u32(e.flags); b.u32(e.offset); b.u32(e.size); }
    b.close(idx1);
    // RIFF is closed last, so its size covers every chunk written.
    b.close(riff);
    out.bytes = std::move(b.v);
    return out;
}

TempDir::TempDir() {
    std::random_device rd;
    // Two random_device draws make the name unlikely to clash between tests run at the same time.
    m_path = std::filesystem::temp_directory_path() / ("qellib-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(m_path, ec);
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // The file is opened in binary mode, so the bytes are written unchanged.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace kelvra::qellib::test
