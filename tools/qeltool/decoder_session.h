// One decoder state, hosted the way every program hosts the module: through
// the movie library's decompressor front end, which checks the create
// arguments, owns the block and keeps the last-error word. Creates with the
// output settings, decodes validated frames, draws. Used by qeltool's
// subcommands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/base/result.h"
#include "qeldrv32/qeldrv32.h"
#include "qeldrv32/validate/frame_validator.h"

namespace kelvra::tools::qeltool {

struct SessionSettings {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t version = 0;
    std::uint32_t mode = 2;
    std::uint32_t flags = 0;
    std::uint32_t saturation = 255;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    std::vector<std::uint8_t> table;  // curve, packed table or caller table; empty = none
};

// Bytes an output pixel takes in a mode (2, 1, 3 or 4), 0 for other modes.
unsigned bytesPerPixel(std::uint32_t mode);

// The masks a mode uses when none are given: 5-6-5 in mode 2, 8-8-8 in 4 and 5.
void defaultMasks(SessionSettings& settings);

class DecoderSession {
public:
    // Checks the settings (the front end's create checks, then the table's
    // size by mode and flags) and creates the state.
    static kelvra::Result<std::unique_ptr<DecoderSession>> create(SessionSettings settings);
    ~DecoderSession();
    DecoderSession(const DecoderSession&) = delete;
    DecoderSession& operator=(const DecoderSession&) = delete;

    // Validates the frame, then decodes it (version 4 changes the frame).
    kelvra::Status decode(std::vector<std::uint8_t>& frame, bool quick);
    // Decodes a frame that has already been validated for this state.
    void decodeTrusted(std::uint8_t* frame, bool quick);
    // Builds the lookup table again from `table` (a packed table in mode 3).
    kelvra::Status setTable(const std::uint8_t* table);

    // Draws top-down at the default pitch with the given draw flags.
    kelvra::Status draw(std::vector<std::uint8_t>& out, std::uint32_t drawFlags = 0);
    std::size_t frameBytes() const;

    const SessionSettings& settings() const { return m_settings; }
    void* state() { return m_state; }
    const std::uint8_t* lumaPlane() const { return static_cast<const std::uint8_t*>(m_state) + qeldrv32::kStateHeaderSize; }

private:
    DecoderSession(SessionSettings settings, void* state, const qeldrv32::validate::FrameParams& params)
        : m_settings(std::move(settings)), m_state(state), m_validator(params) {}

    SessionSettings m_settings;
    void* m_state;
    qeldrv32::validate::FrameValidator m_validator;
};

}  // namespace kelvra::tools::qeltool
