// The sound buffer rule.
#include "ventrix/frontend/windows/sound_channel.h"

namespace kelvra::ventrix::frontend::windows {

bool SoundChannel::play(std::string_view name, bool wait, WindowBackend& backend,
                        const frontend::ResourceLoader& loader) {
    backend.stopSound();
    // Stopping first matters, because the backend may read these bytes until stopSound(). Swapping
    // with an empty vector then frees their storage, which clear() would keep.
    std::vector<std::uint8_t>().swap(m_buffer);
    // With no loader the buffer stays empty, so play returns false.
    if (loader) m_buffer = loader(name);
    if (m_buffer.empty()) return false;
    backend.playSound(m_buffer, name, wait);
    return true;
}

SoundChannel& programSoundChannel() {
    static SoundChannel channel;
    return channel;
}

}  // namespace kelvra::ventrix::frontend::windows
