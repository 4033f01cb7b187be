// Fuzzes the frame validator and, behind it, the decoder and the writers:
// every frame the validator passes is decoded and drawn in exactly sized
// heap buffers, so any read or write outside the frame, the state or the
// output shows up under the address sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/lz/lz.h"
#include "qel_frame_input.h"
#include "qeldrv32/qeldrv32.h"
#include "qeldrv32/validate/frame_validator.h"

extern "C" const QelDriverHeader qeldrv32_header;

namespace {

const std::vector<std::uint8_t>& packedTable() {
    static const std::vector<std::uint8_t> packed = [] {
        std::vector<std::uint8_t> table(65536);
        for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i ^ (i >> 7));
        return kelvra::lz::pack(table);
    }();
    return packed;
}

std::vector<std::uint8_t> tableFor(const kelvra::qeldrv32::fuzz::Settings& s) {
    if (s.flags & kelvra::qeldrv32::kFlagCallerTable) return std::vector<std::uint8_t>(65536 * (s.mode == 2 ? 2 : s.mode == 3 ? 1 : 4), 0x5A);
    if (s.mode == 3) return packedTable();
    return {};
}

std::size_t outputBytes(const kelvra::qeldrv32::fuzz::Settings& s) {
    const std::size_t bpp = s.mode == 2 ? 2 : s.mode == 3 ? 1 : s.mode == 4 ? 3 : 4;
    const bool doubled = s.drawFlags & kelvra::qeldrv32::kDrawDouble;
    const std::size_t pitch = doubled ? 2 * s.width : s.width;
    const std::size_t rows = doubled ? 2 * s.height - 2 : s.height - 1;
    return (rows * pitch + (doubled ? 2 * s.width : s.width)) * bpp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kelvra::qeldrv32::fuzz::kSettingBytes) return 0;
    const kelvra::qeldrv32::fuzz::Settings s = kelvra::qeldrv32::fuzz::readSettings(data);
    const QelDriverHeader& drv = qeldrv32_header;
    const std::vector<std::uint8_t> table = tableFor(s);
    std::vector<std::uint8_t> block(kelvra::qeldrv32::stateRegionSizes(s.width, s.height, s.mode, s.flags).total);
    if (drv.DrvCreate(s.width, s.height, s.mode, table.empty() ? nullptr : table.data(), s.flags, 0xF800, 0x07E0,
                      0x001F, s.saturation, s.version, block.data()) != block.data())
        return 0;
    auto params = kelvra::qeldrv32::validate::frameParamsOfState(block.data(), block.size());
    if (!params.ok()) __builtin_trap();  // the module's own layout must pass
    kelvra::qeldrv32::validate::FrameValidator validator(*params);

    std::size_t at = kelvra::qeldrv32::fuzz::kSettingBytes;
    while (at + 2 <= size) {
        std::size_t length = data[at] | (std::size_t(data[at + 1]) << 8);
        at += 2;
        length = std::min(length, size - at);
        // A heap copy of exactly the frame's size: a read past it is caught.
        std::vector<std::uint8_t> frame(data + at, data + at + length);
        at += length;
        if (frame.empty() || !validator.check(frame.data(), frame.size()).ok()) continue;
        drv.DrvDecompress(block.data(), frame.data(), s.quick ? 1 : 0);
        std::vector<std::uint8_t> out(outputBytes(s));
        drv.DrvDrawFrame(block.data(), out.data(), 0, s.drawFlags);
    }
    return 0;
}
