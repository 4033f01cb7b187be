// The eight writers against the pixel-by-pixel reference, and the window
// countdown as a recording hook sees it.
#include <gtest/gtest.h>

#include <random>

#include "common/base/byte_reader.h"
#include "qeldrv32/core/window.h"
#include "qeldrv32/core/writers.h"
#include "tests/qeldrv32/support/reference.h"

namespace kelvra::qeldrv32::core {

namespace {

using test::Bytes;

// Every address the drawing code passes to the hook, in call order; each test clears it before
// drawing.
std::vector<std::uintptr_t> g_hookCalls;

// Returning the address unchanged keeps the destination where it was, so the hook only records.
std::uintptr_t recordingHook(std::uintptr_t address) {
    g_hookCalls.push_back(address);
    return address;
}

struct Picture {
    test::RefPicture ref;
    Bytes chromaBytes;
};

// Luma values stay in 0..63 and chroma words have their low 6 bits clear; chromaBytes holds the
// same words little-endian for the job.
Picture randomPicture(std::mt19937& rng, std::uint32_t width, std::uint32_t height) {
    Picture p{test::makeRefPicture(width, height, 0, false), {}};
    for (auto& l : p.ref.luma) l = std::uint8_t(rng() % 64);
    for (auto& c : p.ref.chroma) c = std::uint16_t(rng() & 0xFFC0);
    for (auto c : p.ref.chroma) {
        p.chromaBytes.push_back(std::uint8_t(c));
        p.chromaBytes.push_back(std::uint8_t(c >> 8));
    }
    return p;
}

// bytes is the pixel size written, entryBytes the size of one table entry, and counted tells
// whether the format takes part in the window countdown.
struct Format {
    PixelFormat format;
    unsigned bytes;
    unsigned entryBytes;
    bool counted;
};
// Rgb24 reads 4-byte entries but writes 3 bytes a pixel.
const Format kFormats[] = {
    {PixelFormat::Index8, 1, 1, true}, {PixelFormat::Luma8, 1, 1, true},
    {PixelFormat::Rgb16, 2, 2, true},  {PixelFormat::Rgb24, 3, 4, false},
    {PixelFormat::Rgb32, 4, 4, false},
};

TEST(Writers, MatchReferenceInEveryFormatAndLayout) {
    std::mt19937 rng(21);
    for (const auto& f : kFormats) {
        for (int variant = 0; variant < 8; ++variant) {
            // The three low bits of variant choose doubling, bottom-up order and 5 spare pixels at
            // the end of each row.
            const bool dbl = variant & 1, bottomUp = variant & 2, wide = variant & 4;
            // Widths are multiples of 4 up to 48 and heights run from 1 to 13.
            const std::uint32_t width = 4 * (1 + rng() % 12), height = 1 + rng() % 13;
            const Picture pic = randomPicture(rng, width, height);
            std::vector<std::uint32_t> entries(kWindowSize);
            Bytes table(entries.size() * f.entryBytes);
            // Each entry is cut to the entry width before it is stored little-endian, so the
            // reference and the writer see the same values.
            for (std::size_t i = 0; i < entries.size(); ++i) {
                entries[i] = std::uint32_t(rng());
                if (f.entryBytes == 1) entries[i] &= 0xFF;
                if (f.entryBytes == 2) entries[i] &= 0xFFFF;
                for (unsigned b = 0; b < f.entryBytes; ++b) table[i * f.entryBytes + b] = std::uint8_t(entries[i] >> (8 * b));
            }
            const std::size_t pitch = (dbl ? 2 * width : width) + (wide ? 5 : 0);
            const std::size_t rows = dbl ? 2 * height : height;
            // The 0xEE fill and 64 spare bytes make any write outside the drawn pixels differ from
            // the reference.
            Bytes expected(rows * pitch * f.bytes + 64, 0xEE);
            Bytes got = expected;

            test::RefDraw d{f.bytes, f.format == PixelFormat::Luma8, dbl, bottomUp, pitch};
            test::referenceDraw(pic.ref, entries, d, expected, 0);
            DrawJob job;
            job.format = f.format;
            job.luma = pic.ref.luma.data();
            job.chroma = pic.chromaBytes.data();
            job.table = table.data();
            job.width = width;
            job.height = height;
            job.destination = got.data();
            job.pitch = pitch;
            job.doubleWidth = dbl;
            job.bottomUp = bottomUp;
            drawPicture(job);
            ASSERT_EQ(got, expected) << "format " << int(f.format) << " variant " << variant;
        }
    }
}

// A buffer with room to place the destination at any offset in a window.
struct WindowedBuffer {
    // The extra window of bytes leaves room to round the start up to a window boundary and still
    // hold size bytes.
    explicit WindowedBuffer(std::size_t size = 4 * kWindowSize) : bytes(size + kWindowSize) {}
    Bytes bytes;
    std::uint8_t* at(std::uint32_t mod) {
        const auto base = reinterpret_cast<std::uintptr_t>(bytes.data());
        // Rounds up past base to a multiple of kWindowSize, which this mask needs to be a power of
        // two; an aligned base moves a full window on, so the result always lies inside the extra
        // window.
        const std::uintptr_t next = (base + kWindowSize) & ~(kWindowSize - 1);
        // For mod below kWindowSize, the returned address is mod bytes past a boundary.
        return reinterpret_cast<std::uint8_t*>(next + mod);
    }
};

// The destination starts 16 bytes before a boundary, and 32 by 4 one-byte pixels at pitch 32 cover
// 128 bytes, so the writes cross that boundary once and the hook sees the boundary address, dest +
// 16.
TEST(Writers, EightBitHookCallAfterFourthGroupBeforeBoundary) {
    std::mt19937 rng(1);
    const Picture pic = randomPicture(rng, 32, 4);
    const Bytes table(kWindowSize, 7);
    WindowedBuffer buffer;
    std::uint8_t* dest = buffer.at(kWindowSize - 16);
    DrawJob job{PixelFormat::Index8, pic.ref.luma.data(), pic.chromaBytes.data(), table.data(),
                     32, 4, dest, 32, false, false, &recordingHook};
    g_hookCalls.clear();
    drawPicture(job);
    ASSERT_FALSE(g_hookCalls.empty());
    EXPECT_EQ(g_hookCalls.front(), reinterpret_cast<std::uintptr_t>(dest) + 16);
    EXPECT_EQ(g_hookCalls.size(), 1u);
}

TEST(Writers, HookCallsFollowTheCountdown) {
    struct Case {
        PixelFormat format;
        unsigned bytes;
        bool dbl;
        std::uint32_t width, height;
        std::size_t extraPitch;
        // Offset of the destination from the window boundary before it.
        std::uint32_t startMod;
    } cases[] = {
        {PixelFormat::Index8, 1, false, 320, 400, 0, 0},
        {PixelFormat::Index8, 1, false, 64, 300, 3, 65536 - 16},
        {PixelFormat::Index8, 1, true, 160, 200, 0, 12345},
        {PixelFormat::Luma8, 1, true, 100, 200, 7, 65000},
        {PixelFormat::Rgb16, 2, false, 320, 200, 0, 65536 - 8},
        {PixelFormat::Rgb16, 2, false, 36, 400, 100, 3},
        {PixelFormat::Rgb16, 2, true, 80, 100, 0, 40000},
        {PixelFormat::Rgb16, 2, true, 52, 200, 33, 1},
        {PixelFormat::Rgb16, 2, false, 64, 300, 0, 65534},  // count starts at 0
        {PixelFormat::Index8, 1, false, 16, 3, 70000, 5},   // rows more than a window apart
        {PixelFormat::Index8, 1, true, 16, 3, 150000, 60000},
    };
    std::mt19937 rng(2);
    for (const auto& c : cases) {
        const Picture pic = randomPicture(rng, c.width, c.height);
        // Zeroed entries wide enough for the 2-byte format; only the hook calls are compared here.
        const Bytes table(2 * kWindowSize, 0);
        // pitch counts pixels: the drawn width, doubled when needed, plus the spare pixels; 70000
        // and 150000 put rows more than a window apart.
        const std::size_t pitch = c.width * (c.dbl ? 2 : 1) + c.extraPitch;
        test::RefDraw d{c.bytes, c.format == PixelFormat::Luma8, c.dbl, false, pitch};
        const auto expected = test::referenceHookOffsets(c.width, c.height, d, c.startMod);
        // Enough bytes from the window start for every row at this pitch and pixel size.
        WindowedBuffer buffer(c.startMod + c.height * pitch * (c.dbl ? 2 : 1) * c.bytes);
        std::uint8_t* dest = buffer.at(c.startMod);
        DrawJob job{c.format, pic.ref.luma.data(), pic.chromaBytes.data(), table.data(), c.width,
                         c.height, dest, pitch, c.dbl, false, &recordingHook};
        g_hookCalls.clear();
        drawPicture(job);
        std::vector<std::int64_t> got;
        // Offsets from dest, signed so that an address before the destination would still read
        // correctly.
        for (auto a : g_hookCalls) got.push_back(std::int64_t(a - reinterpret_cast<std::uintptr_t>(dest)));
        EXPECT_EQ(got, expected) << "width " << c.width << " start " << c.startMod;
        // Each case is chosen to make at least one call, so an empty match cannot pass.
        EXPECT_FALSE(got.empty());
    }
}

// Rgb24, Rgb32 and any bottom-up draw must skip the countdown even when their rows cross
// boundaries.
TEST(Writers, WideFormatsAndBottomUpNeverCallTheHook) {
    std::mt19937 rng(4);
    const Picture pic = randomPicture(rng, 64, 200);
    const Bytes table(4 * kWindowSize, 0);
    const struct {
        PixelFormat format;
        bool bottomUp;
    } cases[] = {{PixelFormat::Rgb24, false}, {PixelFormat::Rgb32, false}, {PixelFormat::Rgb24, true},
                 {PixelFormat::Rgb32, true},  {PixelFormat::Index8, true}, {PixelFormat::Rgb16, true},
                 {PixelFormat::Luma8, true}};
    for (const auto& c : cases) {
        for (bool dbl : {false, true}) {
            // Room for every row from a start four bytes before a window boundary.
            const std::uint32_t pitch = dbl ? 128u : 64u;
            // Sized at 4 bytes a pixel, the widest format, for all cases.
            WindowedBuffer buffer(kWindowSize + std::size_t(200) * pitch * (dbl ? 2 : 1) * 4);
            DrawJob job{c.format, pic.ref.luma.data(), pic.chromaBytes.data(), table.data(), 64, 200,
                             buffer.at(kWindowSize - 4), pitch, dbl, c.bottomUp, &recordingHook};
            g_hookCalls.clear();
            drawPicture(job);
            EXPECT_TRUE(g_hookCalls.empty()) << int(c.format) << " bottom-up " << c.bottomUp;
        }
    }
}

// The aligned addresses 0x100000 and 0xB0000 step back by 0x10000; the unaligned 0x100001 and the
// high 0x7FFFFFFF0000 come back unchanged.
TEST(Writers, DefaultWindowRule) {
    struct Case {
        std::uintptr_t in, out;
    } cases[] = {{0x100000, 0xF0000}, {0x100001, 0x100001}, {0xA0000 + 0x10000, 0xA0000},
                 {0x7FFFFFFF0000, 0x7FFFFFFF0000}};
    for (const auto& c : cases) {
        EXPECT_EQ(defaultWindowAdvance(c.in), c.out) << std::hex << c.in;
        // A null hook gives the same results as the default rule.
        EXPECT_EQ(advanceWindow(nullptr, c.in), c.out);
    }
}

}  // namespace

}  // namespace kelvra::qeldrv32::core
