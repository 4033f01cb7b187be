// The layout of a fuzz input for the Qel frame fuzzer, shared by the fuzzer
// and the seed-corpus generator: five setting bytes, then frames, each as a
// 16-bit little-endian length and its bytes (a last frame may run to the end).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvra::qeldrv32::fuzz {

struct Settings {
    std::uint32_t width = 4, height = 4, version = 0, mode = 2;
    std::uint32_t flags = 0;      // state flags: bit 0 luma only, bit 1 caller table
    bool quick = false;
    std::uint32_t drawFlags = 0;  // blank, double, bottom-up (never a pitch of its own)
    std::uint32_t saturation = 255;
};

inline constexpr std::size_t kSettingBytes = 5;

inline Settings readSettings(const std::uint8_t* b) {
    Settings s;
    s.width = 4 * (1 + b[0] % 16);
    s.height = 4 + b[1] % 45;
    s.version = b[2] % 5;
    s.mode = 2 + (b[2] / 5) % 4;
    s.flags = b[3] & 3;
    s.quick = b[3] & 4;
    s.drawFlags = (b[3] >> 3) & 0xB;  // bits 0, 1 and 3 of the draw flags
    s.saturation = b[4];
    return s;
}

inline std::vector<std::uint8_t> writeSettings(const Settings& s) {
    return {static_cast<std::uint8_t>(s.width / 4 - 1), static_cast<std::uint8_t>(s.height - 4),
            static_cast<std::uint8_t>(s.version + 5 * (s.mode - 2)),
            static_cast<std::uint8_t>((s.flags & 3) | (s.quick ? 4 : 0) | ((s.drawFlags & 0xB) << 3)),
            static_cast<std::uint8_t>(s.saturation)};
}

inline void appendFrame(std::vector<std::uint8_t>& input, const std::vector<std::uint8_t>& frame) {
    input.push_back(static_cast<std::uint8_t>(frame.size()));
    input.push_back(static_cast<std::uint8_t>(frame.size() >> 8));
    input.insert(input.end(), frame.begin(), frame.end());
}

}  // namespace kelvra::qeldrv32::fuzz
