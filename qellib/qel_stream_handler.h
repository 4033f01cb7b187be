// `__QELSTREAMHANDLER`: reads a Qel AVI movie for Sunvel. The file is read
// and checked whole at initStreamer; each video frame is checked by the
// frame validator before it is handed out (once per frame), and handed out
// as a private copy, since the decoder converts version-4 tables in place.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "qeldrv32/validate/frame_validator.h"
#include "qellib/avi_layout.h"
#include "qellib/stream_handler.h"

class __QELSTREAMHANDLER : public __STREAMHANDLER {
public:
    __QELSTREAMHANDLER() = default;
    ~__QELSTREAMHANDLER() override;

    void reset() override;
    using __STREAMHANDLER::initStreamer;
    int initStreamer(const char* path, int buffers) override;
    const std::uint8_t* getPalette(int number) override;
    const std::uint8_t* getLookup(int number) override;
    int seekFrame(int frame) override;
    int readNextVideoFrame(void** data) override;
    int readNextAudioFrame(void** data) override;
    int getStartFrame(int branch, std::uint32_t* frame) override;
    const std::uint8_t* getIndex() override;

    // Opens a movie already in memory (tests, tools); same checks as a file.
    int initFromBytes(std::vector<std::uint8_t> bytes);

    const kelvra::qellib::QelAviInfo& info() const { return m_info; }

private:
    bool frameAcceptable(std::uint32_t frame, std::span<const std::uint8_t> data);

    std::vector<std::uint8_t> m_file;
    kelvra::qellib::QelAviInfo m_info;
    std::unique_ptr<kelvra::qeldrv32::validate::FrameValidator> m_validator;
    std::vector<std::uint8_t> m_checked;  // per frame: 0 not yet, 1 passed
    std::vector<std::uint8_t> m_videoBuffer;
    std::vector<std::uint8_t> m_audioBuffer;
    std::uint32_t m_nextAudio = 0;
};
