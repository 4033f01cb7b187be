// The player's 48-byte settings record ("User Defaults"): window places,
// menu states and colour depth, kept little-endian field by field.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kelvra::sunvel::player {

inline constexpr std::size_t kSettingsRecordSize = 48;
inline constexpr std::uint8_t kMenuChecked = 8;  // the low byte of a checked menu item's state

struct SettingsRecord {
    std::uint32_t size = 48;
    std::uint32_t version = 0;
    std::int32_t dialogLeft = 0, dialogTop = 0;
    std::int32_t videoLeft = 200, videoTop = 0;
    std::int32_t editorLeft = 0, editorTop = 200, editorWidth = 300, editorHeight = 250;
    std::uint8_t alwaysOnTop = 0;
    std::uint8_t format565 = 1;  // 8 = 5-6-5; anything else 5-5-5
    std::uint8_t colorDepth = 1; // 0 = 8 bits, 1 = 16 bits, 2 = 24 bits
    std::uint8_t fastDecompression = 0;
    std::uint32_t editorShow = 0;

    bool operator==(const SettingsRecord&) const = default;

    bool is565() const { return format565 == kMenuChecked; }
    // 8, 16 or 24; any other stored value counts as 24, as the depth radios show it.
    int depthBits() const { return colorDepth == 0 ? 8 : colorDepth == 1 ? 16 : 24; }
    static std::uint8_t depthCode(int bits) { return bits == 8 ? 0 : bits == 16 ? 1 : 2; }
};

std::array<std::uint8_t, kSettingsRecordSize> encodeSettings(const SettingsRecord& record);
// A shorter value fills the start of the record; the rest keeps `base`.
SettingsRecord decodeSettings(std::span<const std::uint8_t> bytes, const SettingsRecord& base = {});
// The start-up check: size 48 and version 0, else nothing of it is used.
bool settingsUsable(const SettingsRecord& record);

}  // namespace kelvra::sunvel::player
