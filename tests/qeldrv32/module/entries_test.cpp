// The eight entries through the loaded module: check order, error codes,
// block layout, table ownership, masks and the last-error word.
#include <algorithm>
#include <cstring>
#include <functional>

#include "common/base/byte_reader.h"
#include "tests/qeldrv32/module/module_fixture.h"
#include "tests/qeldrv32/support/stream_builder.h"

namespace kelvra::qeldrv32::module {

namespace {

using qeldrv32::test::Bytes;
using test::ModuleTest;

// Reads the 32-bit little-endian word at a byte offset of a state block, using loadUint32LE.
std::uint32_t field(const Bytes& b, std::size_t offset) { return loadUint32LE(b.data() + offset); }
// Builds the 64-bit table pointer from the eight bytes at kOffLookupTable, lowest byte first. Byte
// i lands in bits 8i to 8i+7, so the bytes 01 02 00 00 00 00 00 00 give 0x0201. The result is
// compared with a pointer cast to uintptr_t.
std::uint64_t tableAddress(const Bytes& b) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= std::uint64_t(b[kOffLookupTable + i]) << (8 * i);
    return v;
}

// Adds nothing of its own: module loading, blockFor, guardIntact and presetError all come from
// ModuleTest.
class Entries : public ModuleTest {};

// Each case makes more than one argument bad at once. The expected code belongs to the check that
// the create entry must run first, so the cases pin the order: version, then a caller-table flag
// with no table, then mode, then block. The "unsigned" case shows that 0xFFFFFFFF counts as an
// oversized version, not as a negative one.
TEST_F(Entries, CreateChecksInOrder) {
    // Passed only where a non-null table pointer is needed.
    static const std::uint8_t curve[256] = {};
    // A real 8x8 mode-2 block, so the version and mode cases cannot fail on a missing block
    // instead.
    Bytes block = blockFor(8, 8, 2, 0);
    const struct Case {
        const char* name;
        std::uint32_t version, flags;
        const void* table;
        std::uint32_t mode;
        void* block;
        std::uint32_t error;
    } cases[] = {
        {"version before all", 5, kFlagCallerTable, nullptr, 9, nullptr, kErrBadVersion},
        {"version is unsigned", 0xFFFFFFFF, 0, nullptr, 2, block.data(), kErrBadVersion},
        {"caller table before mode", 4, kFlagCallerTable, nullptr, 9, nullptr, kErrNoTable},
        {"mode before block", 0, 0, nullptr, 9, nullptr, kErrBadMode},
        {"mode 1", 0, 0, curve, 1, block.data(), kErrBadMode},
        {"mode 6", 0, 0, curve, 6, block.data(), kErrBadMode},
        {"block last", 0, kFlagCallerTable, curve, 5, nullptr, kErrNoBlock},
    };
    for (const auto& c : cases) {
        // Presetting before every case keeps the previous case's code from passing as this case's.
        presetError(kErrBadState);
        EXPECT_EQ(drv().DrvCreate(8, 8, c.mode, c.table, c.flags, 0xF800, 0x7E0, 0x1F, 255, c.version, c.block),
                  nullptr)
            << c.name;
        EXPECT_EQ(drv().DrvGetLastError(), c.error) << c.name;
    }
    // The guard byte at offset 0 shows that none of the refused creates wrote a header into the
    // block, even in cases where the block pointer was valid.
    EXPECT_EQ(block[0], test::kGuard) << "a failed create touched the block";
}

// Every state-taking entry must return 0 and set kErrBadState, both for a null state and for a
// block whose first word is 59 instead of the 60 that a created block holds.
TEST_F(Entries, InvalidStatesAreRefusedWithError4) {
    Bytes bad(256, 0);
    storeUint32LE(bad.data(), 59);
    Bytes dest(64);
    static const std::uint8_t curve[256] = {};
    for (void* state : {static_cast<void*>(nullptr), static_cast<void*>(bad.data())}) {
        const struct {
            const char* name;
            // Each call returns its result widened to 64 bits, and DrvGetCTTable's pointer goes
            // through uintptr_t, so one comparison with 0 covers counts, flags and pointers.
            std::function<std::uint64_t()> call;
        } entries[] = {
            {"DrvGetMode", [&] { return drv().DrvGetMode(state); }},
            {"DrvGetStateSize", [&] { return drv().DrvGetStateSize(state); }},
            {"DrvGetCTTable", [&] { return reinterpret_cast<std::uintptr_t>(drv().DrvGetCTTable(state)); }},
            {"DrvSetTable", [&] { return drv().DrvSetTable(state, curve, 0xF800, 0x7E0, 0x1F, 255, 0); }},
            {"DrvDecompress", [&] { return drv().DrvDecompress(state, dest.data(), 0); }},
            {"DrvDrawFrame", [&] { return drv().DrvDrawFrame(state, dest.data(), 4, 0); }},
        };
        for (const auto& e : entries) {
            // kErrBadVersion is preset so that a kErrBadState seen afterwards can only come from
            // the call under test.
            presetError(kErrBadVersion);
            EXPECT_EQ(e.call(), 0u) << e.name;
            EXPECT_EQ(drv().DrvGetLastError(), kErrBadState) << e.name;
        }
    }
    // The refused calls left the bad block's first word alone.
    EXPECT_EQ(field(bad, 0), 59u);
}

// For 320x200 mode 4 the block is a 60-byte header, 64000 luma bytes, 32000 chroma bytes and a
// 64004-byte region. The table takes the remaining 422208 - 160064 = 262144 bytes, which is 65536
// entries of 4 bytes.
TEST_F(Entries, LayoutOf320x200Mode4) {
    Bytes block = blockFor(320, 200, 4, 0);
    ASSERT_EQ(block.size() - test::kGuardBytes, 422208u);
    void* state = drv().DrvCreate(320, 200, 4, nullptr, 0, 0xFF0000, 0xFF00, 0xFF, 255, 3, block.data());
    // On success the state handle is the caller's block pointer itself.
    ASSERT_EQ(state, block.data());
    EXPECT_EQ(drv().DrvGetStateSize(state), 422208u);
    EXPECT_EQ(drv().DrvGetMode(state), 4u);
    // Offset 0 holds 60, 4 the total size, 8 the version, 12 and 16 width and height, 20 the luma
    // size, 24 the mode, 28 to 36 the masks, 44 the luma offset and 48 the chroma offset.
    const std::uint32_t expected[] = {60, 422208, 3, 320, 200, 64000, 4, 0xFF0000, 0xFF00, 0xFF, 0, 60, 60 + 64000};
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(field(block, 4 * i), expected[i]) << "field " << 4 * i;
    // The table is stored as an absolute address, 160064 bytes into the block, and DrvGetCTTable
    // returns that same address.
    const auto table = reinterpret_cast<std::uintptr_t>(block.data()) + 60 + 64000 + 32000 + 64004;
    EXPECT_EQ(tableAddress(block), table);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(drv().DrvGetCTTable(state)), table);
    EXPECT_TRUE(test::ModuleTest::guardIntact(block));
}

TEST_F(Entries, LumaOnlyMode3HasNoChromaNorTable) {
    Bytes block = blockFor(64, 48, 3, kFlagLumaOnly);
    // Luma-only keeps the header and two plane-sized regions plus 4 bytes: 60 + 6144 + 4 = 6208.
    // There is no chroma and no table.
    ASSERT_EQ(block.size() - test::kGuardBytes, 60u + 2 * 64 * 48 + 4);
    // A successful create sets no code, so the preset kErrBadVersion must survive, as checked
    // below.
    presetError(kErrBadVersion);
    void* state = drv().DrvCreate(64, 48, 3, nullptr, kFlagLumaOnly, 0, 0, 0, 0, 0, block.data());
    ASSERT_EQ(state, block.data());
    EXPECT_EQ(field(block, kOffChromaPlane), 0u);
    EXPECT_EQ(tableAddress(block), 0u);
    EXPECT_EQ(drv().DrvGetCTTable(state), nullptr);
    EXPECT_EQ(drv().DrvGetLastError(), kErrBadVersion) << "no error of its own";
    // The block starts filled with guard bytes, so zeros past the header prove that create cleared
    // every byte it owns.
    for (std::size_t i = 60; i < block.size() - test::kGuardBytes; ++i) ASSERT_EQ(block[i], 0) << i;
    EXPECT_TRUE(guardIntact(block));
}

// Mode 3 with no packed table still yields a usable state, but it flags kErrNoTable and leaves the
// owned one-byte-per-entry table zeroed.
TEST_F(Entries, Mode3WithoutPackedTableReturnsBlockWithError2) {
    Bytes block = blockFor(16, 8, 3, 0);
    presetError(kErrBadState);
    void* state = drv().DrvCreate(16, 8, 3, nullptr, 0, 0, 0, 0, 0, 0, block.data());
    EXPECT_EQ(state, block.data());
    EXPECT_EQ(drv().DrvGetLastError(), kErrNoTable);
    auto* table = static_cast<std::uint8_t*>(drv().DrvGetCTTable(state));
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < 65536; ++i) ASSERT_EQ(table[i], 0);
}

TEST_F(Entries, Mode3UnpacksThePackedTable) {
    Bytes raw(65536);
    // Fills the table with a pattern that varies with position (i*7 plus i>>9, modulo 256), so a
    // misplaced byte shows up.
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = std::uint8_t(i * 7 + (i >> 9));
    const Bytes packed = qeldrv32::test::literalStream(raw);
    Bytes block = blockFor(16, 8, 3, 0);
    void* state = drv().DrvCreate(16, 8, 3, packed.data(), 0, 0, 0, 0, 0, 0, block.data());
    const auto* table = static_cast<const std::uint8_t*>(drv().DrvGetCTTable(state));
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), table));
    EXPECT_TRUE(guardIntact(block));
}

// With kFlagCallerTable, each of modes 2 to 5 reserves no table region. The caller's pointer is
// stored as given and its contents stay untouched. DrvGetCTTable refuses with kErrCallerTable, and
// DrvSetTable with a null table refuses with kErrNoTable.
TEST_F(Entries, CallerTableIsStoredNotCopied) {
    for (std::uint32_t mode : {2u, 3u, 4u, 5u}) {
        std::vector<std::uint32_t> table(65536, 0x12345678);
        Bytes block = blockFor(16, 8, mode, kFlagCallerTable);
        const auto sizes = stateRegionSizes(16, 8, mode, kFlagCallerTable);
        EXPECT_EQ(sizes.table, 0u);
        presetError(kErrBadState);
        void* state = drv().DrvCreate(16, 8, mode, table.data(), kFlagCallerTable, 0xF800, 0x7E0, 0x1F, 255,
                                      0, block.data());
        ASSERT_EQ(state, block.data());
        // The code preset before create still stands, showing that create succeeded.
        EXPECT_EQ(drv().DrvGetLastError(), kErrBadState) << "create succeeded";
        EXPECT_EQ(tableAddress(block), reinterpret_cast<std::uintptr_t>(table.data()));
        EXPECT_EQ(drv().DrvGetCTTable(state), nullptr);
        EXPECT_EQ(drv().DrvGetLastError(), kErrCallerTable);
        EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](auto v) { return v == 0x12345678; }));
        presetError(kErrBadState);
        EXPECT_EQ(drv().DrvSetTable(state, nullptr, 0, 0, 0, 0, 0), 0u);
        EXPECT_EQ(drv().DrvGetLastError(), kErrNoTable);
    }
}

// One DrvSetTable call: the masks to pass, the expected return and the red mask field afterwards.
struct MaskCase {
    const char* name;
    std::uint32_t mode;
    std::uint32_t red, green, blue;
    std::uint32_t result;
    std::uint32_t storedRed;  // what the red field holds afterwards
};

// 0x7C00 and 0x07E0 share bit 0x0400, so the first case is refused and red keeps the 0xF800 set by
// create. Mode 2 cuts 0x1F800 to 0xF800 before checking, so the cut masks are disjoint. Mode 4
// keeps bit 0x10000 in all three masks and refuses.
TEST_F(Entries, SetTableMaskRules) {
    const MaskCase cases[] = {
        {"565 overlap", 2, 0x7C00, 0x07E0, 0x001F, 0, 0xF800},
        {"red and blue overlap", 5, 0xFF0000, 0xFF00, 0xFF0001, 0, 0xF800},
        {"mode 3 stores without a check", 3, 0x7C00, 0x07E0, 0x001F, 1, 0x7C00},
        {"mode 2 cuts to 16 bits first", 2, 0x1F800, 0x107E0, 0x1001F, 1, 0xF800},
        {"mode 4 does not cut", 4, 0x1F800, 0x107E0, 0x1001F, 0, 0xF800},
        {"555 in mode 2", 2, 0x7C00, 0x03E0, 0x001F, 1, 0x7C00},
    };
    for (const auto& c : cases) {
        // Read by referenceUnpack's rules, 0xFC is an end opcode with no literals, an empty packed
        // table for mode 3.
        static const std::uint8_t packed[] = {0xFC};
        const void* table = c.mode == 3 ? static_cast<const void*>(packed) : nullptr;
        Bytes block = blockFor(8, 8, c.mode, 0);
        void* state = drv().DrvCreate(8, 8, c.mode, table, 0, 0xF800, 0x07E0, 0x001F, 255, 0, block.data());
        // A snapshot of the whole block, to prove that a refused call changed nothing.
        const Bytes before = block;
        presetError(kErrBadState);
        EXPECT_EQ(drv().DrvSetTable(state, table, c.red, c.green, c.blue, 100, 0), c.result) << c.name;
        EXPECT_EQ(field(block, kOffRedMask), c.storedRed) << c.name;
        // A refusal must set kErrMaskOverlap. An accepted call sets no code, so the preset must
        // remain.
        if (c.result == 0) {
            EXPECT_EQ(drv().DrvGetLastError(), kErrMaskOverlap) << c.name;
            EXPECT_EQ(block, before) << c.name << ": a refused call changed the block";
        } else {
            EXPECT_EQ(drv().DrvGetLastError(), kErrBadState) << c.name;
        }
    }
}

// The masks here are valid 555 masks for mode 2, so the nonzero last argument is the only reason
// for refusal. The block stays byte-for-byte unchanged.
TEST_F(Entries, ReservedArgumentRefusedBeforeAnything) {
    Bytes block = blockFor(8, 8, 2, 0);
    void* state = drv().DrvCreate(8, 8, 2, nullptr, 0, 0xF800, 0x07E0, 0x001F, 255, 0, block.data());
    const Bytes before = block;
    EXPECT_EQ(drv().DrvSetTable(state, nullptr, 0x7C00, 0x3E0, 0x1F, 0, 1), 0u);
    EXPECT_EQ(drv().DrvGetLastError(), kErrReserved);
    EXPECT_EQ(block, before);
}

// A successful call after a refused one leaves kErrReserved in place: success never resets the
// word.
TEST_F(Entries, LastErrorIsNeverCleared) {
    Bytes block = blockFor(8, 8, 2, 0);
    void* state = drv().DrvCreate(8, 8, 2, nullptr, 0, 0xF800, 0x07E0, 0x001F, 255, 0, block.data());
    EXPECT_EQ(drv().DrvSetTable(state, nullptr, 0, 0, 0, 0, 7), 0u);
    EXPECT_EQ(drv().DrvSetTable(state, nullptr, 0xF800, 0x07E0, 0x001F, 255, 0), 1u);
    EXPECT_EQ(drv().DrvGetMode(state), 2u);
    EXPECT_EQ(drv().DrvGetLastError(), kErrReserved);
}

// Read by referenceUnpack's rules, 0xFF ends the stream after 3 literals, so the table starts 1 2
// 3 0. A later DrvSetTable with no table fails with kErrNoTable, but the new masks 8 and 32 are
// already stored and the table keeps its old bytes.
TEST_F(Entries, MissingPackedTableKeepsNewMasks) {
    Bytes block = blockFor(8, 8, 3, 0);
    static const std::uint8_t packed[] = {0xFF, 1, 2, 3};
    void* state = drv().DrvCreate(8, 8, 3, packed, 0, 1, 2, 4, 0, 0, block.data());
    const auto* table = static_cast<const std::uint8_t*>(drv().DrvGetCTTable(state));
    EXPECT_EQ(drv().DrvSetTable(state, nullptr, 8, 16, 32, 0, 0), 0u);
    EXPECT_EQ(drv().DrvGetLastError(), kErrNoTable);
    EXPECT_EQ(field(block, kOffRedMask), 8u);
    EXPECT_EQ(field(block, kOffBlueMask), 32u);
    EXPECT_EQ(Bytes(table, table + 4), (Bytes{1, 2, 3, 0}));
}

// Red 0x7C00 overlaps green 0x07E0 in mode 2. Create still returns the block and sets
// kErrMaskOverlap, and the red field holds the requested 0x7C00.
TEST_F(Entries, CreateReturnsBlockWhenItsTableFails) {
    Bytes block = blockFor(8, 8, 2, 0);
    presetError(kErrBadState);
    EXPECT_EQ(drv().DrvCreate(8, 8, 2, nullptr, 0, 0x7C00, 0x07E0, 0x001F, 255, 0, block.data()), block.data());
    EXPECT_EQ(drv().DrvGetLastError(), kErrMaskOverlap);
    EXPECT_EQ(field(block, 0), 60u);
    EXPECT_EQ(field(block, kOffRedMask), 0x7C00u);
}

// 65536 x 65536 luma alone is 2^32 bytes, one more than a 32-bit size word can hold, so create
// must refuse with kErrNoBlock without touching the 64-byte buffer.
TEST_F(Entries, CreateRefusesStatesLargerThanTheHeaderCanDescribe) {
    Bytes small(64);
    presetError(kErrBadState);
    EXPECT_EQ(drv().DrvCreate(65536, 65536, 2, nullptr, 0, 0xF800, 0x7E0, 0x1F, 255, 0, small.data()), nullptr);
    EXPECT_EQ(drv().DrvGetLastError(), kErrNoBlock);
}

}  // namespace

}  // namespace kelvra::qeldrv32::module
