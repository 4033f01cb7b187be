// The `sound` routine's rule: one program-wide buffer holds the last sound
// file read; each call stops what plays and releases that buffer before it
// reads the next sound, which then plays from the buffer. Used by the
// `sound` native; the backend does the playing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "ventrix/frontend/bitmap.h"
#include "ventrix/frontend/windows/window_backend.h"

namespace kelvra::ventrix::frontend::windows {

class SoundChannel {
public:
    // False when the resource could not be read (the old sound is stopped anyway).
    bool play(std::string_view name, bool wait, WindowBackend& backend,
              const frontend::ResourceLoader& loader);

    // The bytes of the sound last read (empty after a failed read).
    const std::vector<std::uint8_t>& buffer() const { return m_buffer; }

private:
    std::vector<std::uint8_t> m_buffer;
};

// The program's one channel.
SoundChannel& programSoundChannel();

}  // namespace kelvra::ventrix::frontend::windows
