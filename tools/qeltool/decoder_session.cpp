// Decoder sessions (see decoder_session.h): the front end's create checks
// and the table sizes give clear messages before the module sees anything.
#include "tools/qeltool/decoder_session.h"

#include <string>

#include "qellib/qel_decompressor.h"

namespace kelvra::tools::qeltool {

namespace {

// A caller table has one entry for each 16-bit index, in every mode.
constexpr std::size_t kTableEntries = 65536;
// A luma curve maps each 8-bit input to one output byte.
constexpr std::size_t kCurveSize = 256;

std::string num(std::uint64_t v) { return std::to_string(v); }

// Bytes per caller-table entry: with 65536 entries, a caller table is 131072 bytes in mode 2,
// 65536 in mode 3 and 262144 in modes 4 and 5.
unsigned tableEntryBytes(std::uint32_t mode) { return mode == 2 ? 2 : mode == 3 ? 1 : 4; }

// Cases are checked in order. A caller table must have its mode's exact size. Otherwise mode 3
// needs a packed table that passes validation, unless the luma-only flag is set. Other modes take
// either no table or a 256-byte curve.
kelvra::Status checkTable(const SessionSettings& s) {
    const bool callerTable = s.flags & qeldrv32::kFlagCallerTable;
    if (callerTable) {
        const std::size_t want = kTableEntries * tableEntryBytes(s.mode);
        if (s.table.size() != want)
            return kelvra::makeError("a caller table (flag bit 1) in mode " + num(s.mode) + " must be " + num(want) +
                                     " bytes, not " + num(s.table.size()));
        return kelvra::success();
    }
    if (s.mode == 3) {
        // The front end's checks asked for the table unless the state is luma only.
        if (s.flags & qeldrv32::kFlagLumaOnly) return kelvra::success();
        return qeldrv32::validate::validatePackedTable(s.table.data(), s.table.size());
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

kelvra::Result<std::unique_ptr<DecoderSession>> DecoderSession::create(SessionSettings s) {
    // An empty table is passed as null, so both the front end and the module see no table.
    const void* table = s.table.empty() ? nullptr : s.table.data();
    if (auto problem = qellib::checkCreateArguments(s.width, s.height, s.mode, table, s.flags, s.redMask, s.greenMask,
                                                    s.blueMask, s.version))
        return kelvra::makeError(problem.message);
    // Runs after the front end's checks, so their message is the one reported when both would
    // fail.
    if (auto checked = checkTable(s); !checked) return checked.error();
    // The module must be loaded before the state can be created through it.
    if (auto module = qellib::decompressorModule(); !module) return module.error();
    void* state = CreateQelDecompressor(s.width, s.height, s.mode, table, s.flags, s.redMask, s.greenMask, s.blueMask,
                                        s.saturation, s.version);
    if (!state)
        return kelvra::makeError("cannot create the decoder state: " +
                                 qellib::describeDecompressorError(GetLastErrorQD()));
    // Frame parameters are read from the created state itself; the validator built from them
    // checks every frame given to decode.
    auto params = qeldrv32::validate::frameParamsOfState(static_cast<const std::uint8_t*>(state), GetStateSizeQD(state));
    if (!params) {
        // No session owns the state yet, so it is destroyed here to avoid keeping it.
        DestroyQelDecompressor(state);
        return kelvra::makeError("the module laid out an unexpected state: " + params.error().message);
    }
    // Uses new rather than make_unique because the constructor is private.
    return std::unique_ptr<DecoderSession>(new DecoderSession(std::move(s), state, *params));
}

// The session owns the state; copying is deleted, so the state is destroyed exactly once.
DecoderSession::~DecoderSession() { DestroyQelDecompressor(m_state); }

kelvra::Status DecoderSession::decode(std::vector<std::uint8_t>& frame, bool quick) {
    // A frame that fails validation never reaches the module.
    if (auto valid = m_validator.check(frame.data(), frame.size()); !valid) return valid;
    decodeTrusted(frame.data(), quick);
    return kelvra::success();
}

void DecoderSession::decodeTrusted(std::uint8_t* frame, bool quick) { DecompressQD(m_state, frame, quick ? 1 : 0); }

kelvra::Status DecoderSession::setTable(const std::uint8_t* table) {
    const auto& s = m_settings;
    // The masks and saturation given at creation are passed again, so a new table keeps the same
    // output format.
    if (!SetTableQD(m_state, table, s.redMask, s.greenMask, s.blueMask, s.saturation, 0))
        return kelvra::makeError("the lookup table is refused: " + qellib::describeDecompressorError(GetLastErrorQD()));
    return kelvra::success();
}

std::size_t DecoderSession::frameBytes() const {
    // The product is taken in size_t, so 320 x 240 in mode 5 gives 307200, and large sizes do not
    // wrap in 32 bits.
    return std::size_t(m_settings.width) * m_settings.height * bytesPerPixel(m_settings.mode);
}

kelvra::Status DecoderSession::draw(std::vector<std::uint8_t>& out, std::uint32_t drawFlags) {
    const bool doubled = drawFlags & qeldrv32::kDrawDouble;
    // A doubled draw has twice the width and twice the height, so four times the bytes.
    const std::size_t size = frameBytes() * (doubled ? 4 : 1);
    // The buffer only grows, so when it is reused across frames it is resized at most once for
    // each new size.
    if (out.size() < size) out.resize(size);
    // Pitch 0 is passed and kDrawUsePitch is always cleared, so the module draws at its default
    // pitch whatever flags the caller gives.
    if (!DrawFrameQD(m_state, out.data(), 0, drawFlags & ~qeldrv32::kDrawUsePitch))
        return kelvra::makeError("drawing failed: " + qellib::describeDecompressorError(GetLastErrorQD()));
    return kelvra::success();
}

}  // namespace kelvra::tools::qeltool
