// One decoder state in a block this host owns, driven through the loaded
// module: create with the output settings, decode validated frames, draw.
// Used by qeltool's subcommands and by the codec benchmarks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/base/result.h"
#include "qeldrv32/host/driver_module.h"
#include "qeldrv32/validate/frame_validator.h"

namespace qeltool {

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
    // Checks the settings (dimensions, table size by mode and flags), lays out
    // a block and calls DrvCreate; a nonzero last-error code is a failure.
    static kelvra::Result<std::unique_ptr<DecoderSession>> create(std::shared_ptr<qel::DriverModule> module,
                                                                  SessionSettings settings);

    // Validates the frame, then decodes it (version 4 changes the frame).
    kelvra::Status decode(std::vector<std::uint8_t>& frame, bool quick);
    // Decodes a frame that has already been validated for this state.
    void decodeTrusted(std::uint8_t* frame, bool quick);

    // Draws top-down at the default pitch with the given draw flags.
    kelvra::Status draw(std::vector<std::uint8_t>& out, std::uint32_t drawFlags = 0);
    std::size_t frameBytes() const;

    const SessionSettings& settings() const { return m_settings; }
    const QelDriverHeader& driver() const { return m_module->header(); }
    void* state() { return m_block.data(); }
    const std::uint8_t* lumaPlane() const { return m_block.data() + qel::kStateHeaderSize; }

private:
    DecoderSession(std::shared_ptr<qel::DriverModule> module, SessionSettings settings)
        : m_module(std::move(module)), m_settings(std::move(settings)),
          m_validator(qel::FrameParams::forState(m_settings.width, m_settings.height, m_settings.version,
                                                 m_settings.flags)) {}
    kelvra::Status start();

    std::shared_ptr<qel::DriverModule> m_module;
    SessionSettings m_settings;
    qel::FrameValidator m_validator;
    std::vector<std::uint8_t> m_block;
};

// The message for a module last-error code.
std::string describeDriverError(std::uint32_t code);

}  // namespace qeltool
