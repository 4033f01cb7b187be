// Encoding and decoding of the settings record (see settings_record.h).
#include "sunvel/player/settings_record.h"

#include <algorithm>
#include <cstring>

namespace kelvra::sunvel::player {
namespace {

// Little-endian: 0x00000030 is stored as 30 00 00 00.
void put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = std::uint8_t(v >> (8 * i));
}
std::uint32_t get32(const std::uint8_t* at) {
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

}  // namespace

// Layout: ten 32-bit words at bytes 0..39, the four byte fields at 40..43 and editorShow at
// 44..47, 48 bytes in all. Signed fields keep their two's-complement bits, so a dialogLeft of -10
// is stored as F6 FF FF FF and decodes back to -10.
std::array<std::uint8_t, kSettingsRecordSize> encodeSettings(const SettingsRecord& r) {
    std::array<std::uint8_t, kSettingsRecordSize> b{};
    const std::uint32_t words[10] = {r.size,
                                     r.version,
                                     std::uint32_t(r.dialogLeft),
                                     std::uint32_t(r.dialogTop),
                                     std::uint32_t(r.videoLeft),
                                     std::uint32_t(r.videoTop),
                                     std::uint32_t(r.editorLeft),
                                     std::uint32_t(r.editorTop),
                                     std::uint32_t(r.editorWidth),
                                     std::uint32_t(r.editorHeight)};
    for (int i = 0; i < 10; ++i) put32(b.data() + 4 * i, words[i]);
    b[40] = r.alwaysOnTop;
    b[41] = r.format565;
    b[42] = r.colorDepth;
    b[43] = r.fastDecompression;
    put32(b.data() + 44, r.editorShow);
    return b;
}

SettingsRecord decodeSettings(std::span<const std::uint8_t> bytes, const SettingsRecord& base) {
    // Starting from the encoded base lets a short value overwrite only its first bytes. A 20-byte
    // value sets size, version, dialogLeft, dialogTop and videoLeft, and every other field keeps
    // base's value. Bytes past 48 are ignored, and an empty value gives base unchanged.
    auto b = encodeSettings(base);
    std::memcpy(b.data(), bytes.data(), std::min(bytes.size(), b.size()));
    SettingsRecord r;
    r.size = get32(&b[0]);
    r.version = get32(&b[4]);
    r.dialogLeft = std::int32_t(get32(&b[8]));
    r.dialogTop = std::int32_t(get32(&b[12]));
    r.videoLeft = std::int32_t(get32(&b[16]));
    r.videoTop = std::int32_t(get32(&b[20]));
    r.editorLeft = std::int32_t(get32(&b[24]));
    r.editorTop = std::int32_t(get32(&b[28]));
    r.editorWidth = std::int32_t(get32(&b[32]));
    r.editorHeight = std::int32_t(get32(&b[36]));
    r.alwaysOnTop = b[40];
    r.format565 = b[41];
    r.colorDepth = b[42];
    r.fastDecompression = b[43];
    r.editorShow = get32(&b[44]);
    return r;
}

// Only the two header words are checked; the positions, flags and depth are taken as stored.
bool settingsUsable(const SettingsRecord& record) { return record.size == kSettingsRecordSize && record.version == 0; }

}  // namespace kelvra::sunvel::player
