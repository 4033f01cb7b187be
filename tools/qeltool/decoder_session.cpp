// Decoder sessions: argument checks that give clear messages before the
// module sees anything, then DrvCreate/DrvDecompress/DrvDrawFrame.
#include "tools/qeltool/decoder_session.h"

#include <string>

namespace qeltool {

namespace {

constexpr std::size_t kTableEntries = 65536;
constexpr std::size_t kCurveSize = 256;

std::string num(std::uint64_t v) { return std::to_string(v); }

unsigned tableEntryBytes(std::uint32_t mode) { return mode == 2 ? 2 : mode == 3 ? 1 : 4; }

kelvra::Status checkTable(const SessionSettings& s) {
    const bool callerTable = s.flags & qel::kFlagCallerTable;
    if (callerTable) {
        const std::size_t want = kTableEntries * tableEntryBytes(s.mode);
        if (s.table.size() != want)
            return kelvra::makeError("a caller table (flag bit 1) in mode " + num(s.mode) + " must be " + num(want) +
                                     " bytes, not " + num(s.table.size()));
        return kelvra::success();
    }
    if (s.mode == 3) {
        if (s.flags & qel::kFlagLumaOnly) return kelvra::success();
        if (s.table.empty()) return kelvra::makeError("mode 3 needs a packed lookup table (--table)");
        return qel::validatePackedTable(s.table.data(), s.table.size());
    }
    if (!s.table.empty() && s.table.size() != kCurveSize)
        return kelvra::makeError("a luma curve must be 256 bytes, not " + num(s.table.size()));
    return kelvra::success();
}

}  // namespace

unsigned bytesPerPixel(std::uint32_t mode) {
    switch (mode) {
    case 2: return 2;
    case 3: return 1;
    case 4: return 3;
    case 5: return 4;
    default: return 0;
    }
}

void defaultMasks(SessionSettings& s) {
    if (s.mode == 2) {
        s.redMask = 0xF800;
        s.greenMask = 0x07E0;
        s.blueMask = 0x001F;
    } else if (s.mode == 4 || s.mode == 5) {
        s.redMask = 0xFF0000;
        s.greenMask = 0xFF00;
        s.blueMask = 0xFF;
    }
}

std::string describeDriverError(std::uint32_t code) {
    switch (code) {
    case 1: return "mode outside 2 to 5, or a blank without a lookup table (error 1)";
    case 2: return "a required lookup table is missing (error 2)";
    case 3: return "no state block (error 3)";
    case 4: return "not a valid state (error 4)";
    case 5: return "the colour masks overlap (error 5)";
    case 6: return "nonzero reserved argument (error 6)";
    case 7: return "version above 4 (error 7)";
    case 8: return "the lookup table belongs to the caller (error 8)";
    default: return "module error " + num(code);
    }
}

kelvra::Result<std::unique_ptr<DecoderSession>> DecoderSession::create(std::shared_ptr<qel::DriverModule> module,
                                                                       SessionSettings settings) {
    if (auto dims = qel::validateDimensions(settings.width, settings.height); !dims) return dims.error();
    if (settings.version > 4) return kelvra::makeError("version " + num(settings.version) + " is above 4");
    if (!bytesPerPixel(settings.mode)) return kelvra::makeError("mode " + num(settings.mode) + " is outside 2..5");
    if (auto table = checkTable(settings); !table) return table.error();
    std::unique_ptr<DecoderSession> session(new DecoderSession(std::move(module), std::move(settings)));
    if (auto started = session->start(); !started) return started.error();
    return session;
}

kelvra::Status DecoderSession::start() {
    const auto& s = m_settings;
    m_block.assign(qel::stateRegionSizes(s.width, s.height, s.mode, s.flags).total, 0);
    const auto& drv = driver();
    const std::uint32_t errorBefore = drv.DrvGetLastError();
    void* state = drv.DrvCreate(s.width, s.height, s.mode, s.table.empty() ? nullptr : s.table.data(), s.flags,
                                s.redMask, s.greenMask, s.blueMask, s.saturation, s.version, m_block.data());
    const std::uint32_t error = drv.DrvGetLastError();
    // The error word is sticky and module-wide: a failure shows as a new code, or as any code in a fresh module.
    if (!state || (error != 0 && (error != errorBefore || errorBefore == 0)))
        return kelvra::makeError("cannot create the decoder state: " + describeDriverError(error));
    auto params = qel::frameParamsOfState(m_block.data(), m_block.size());
    if (!params) return kelvra::makeError("the module laid out an unexpected state: " + params.error().message);
    m_validator = qel::FrameValidator(*params);
    return kelvra::success();
}

kelvra::Status DecoderSession::decode(std::vector<std::uint8_t>& frame, bool quick) {
    if (auto valid = m_validator.check(frame.data(), frame.size()); !valid) return valid;
    decodeTrusted(frame.data(), quick);
    return kelvra::success();
}

void DecoderSession::decodeTrusted(std::uint8_t* frame, bool quick) {
    driver().DrvDecompress(m_block.data(), frame, quick ? 1 : 0);
}

std::size_t DecoderSession::frameBytes() const {
    return std::size_t(m_settings.width) * m_settings.height * bytesPerPixel(m_settings.mode);
}

kelvra::Status DecoderSession::draw(std::vector<std::uint8_t>& out, std::uint32_t drawFlags) {
    const bool doubled = drawFlags & qel::kDrawDouble;
    const std::size_t size = frameBytes() * (doubled ? 4 : 1);
    if (out.size() < size) out.resize(size);
    if (!driver().DrvDrawFrame(m_block.data(), out.data(), 0, drawFlags & ~qel::kDrawUsePitch))
        return kelvra::makeError("drawing failed: " + describeDriverError(driver().DrvGetLastError()));
    return kelvra::success();
}

}  // namespace qeltool
