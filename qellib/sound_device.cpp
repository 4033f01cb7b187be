// SDL2 sound output (see sound_device.h). The library is loaded and the
// audio subsystem brought up on first use and kept, one reference per open
// device.
#include "qellib/sound_device.h"

#include <mutex>

#include "qellib/sdl_audio.h"

namespace kelvra::qellib {

namespace {

constexpr Uint16 kDeviceSamples = 512;  // short drain steps keep the clock fine-grained

std::mutex g_audioLock;
int g_openDevices = 0;
bool g_started = false;

// The library is loaded by the first open, so the other members find it loaded.
const SdlAudio& sdl() {
    std::string unused;
    return *sdlAudio(unused);
}

bool startAudio(const SdlAudio& sdl) {
    if (g_started) return true;
    sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // No usable driver at all: the dummy one still paces playback.
    g_started = sdl.Init(SDL_INIT_AUDIO) == 0 || sdl.AudioInit("dummy") == 0;
    return g_started;
}

SDL_AudioDeviceID openOn(const SdlAudio& sdl, const SDL_AudioSpec& want) {
    SDL_AudioSpec have;
    return sdl.OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

}  // namespace

kelvra::Result<std::unique_ptr<SoundDevice>> SoundDevice::open(const QELWAVEFORMAT& format) {
    if (format.wFormatTag != kWaveFormatPcm || format.nBlockAlign == 0 || format.nAvgBytesPerSec == 0 ||
        (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) || format.nChannels < 1 || format.nChannels > 2)
        return kelvra::makeError("sound format is not 8- or 16-bit PCM with one or two channels");
    std::lock_guard<std::mutex> guard(g_audioLock);
    std::string why;
    const SdlAudio* loaded = sdlAudio(why);
    if (loaded == nullptr) return kelvra::makeError(why);
    const SdlAudio& sdl = *loaded;
    if (!startAudio(sdl)) return kelvra::makeError(std::string("cannot start SDL audio: ") + sdl.GetError());

    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.nSamplesPerSec);
    want.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.nChannels);
    want.samples = kDeviceSamples;
    SDL_AudioDeviceID device = openOn(sdl, want);
    if (device == 0 && sdl.GetCurrentAudioDriver() && std::string(sdl.GetCurrentAudioDriver()) != "dummy" &&
        g_openDevices == 0) {
        sdl.AudioQuit();
        if (sdl.AudioInit("dummy") == 0) device = openOn(sdl, want);
    }
    if (device == 0) return kelvra::makeError(std::string("cannot open a sound device: ") + sdl.GetError());
    sdl.PauseAudioDevice(device, 0);
    ++g_openDevices;
    const std::int64_t step = std::int64_t(kDeviceSamples) * 1'000'000 / format.nSamplesPerSec;
    return std::unique_ptr<SoundDevice>(new SoundDevice(device, format, step));
}

SoundDevice::~SoundDevice() {
    std::lock_guard<std::mutex> guard(g_audioLock);
    sdl().CloseAudioDevice(m_device);
    --g_openDevices;
}

bool SoundDevice::queue(const void* data, std::size_t size) {
    return sdl().QueueAudio(m_device, data, static_cast<Uint32>(size)) == 0;
}

std::size_t SoundDevice::queuedBytes() { return sdl().GetQueuedAudioSize(m_device); }

std::string SoundDevice::driverName() const {
    const char* name = sdl().GetCurrentAudioDriver();
    return name ? name : "";
}

}  // namespace kelvra::qellib
