// SDL2 sound output (see sound_device.h). The audio subsystem is brought up
// on first use and kept, one reference per open device.
#include "qellib/sound_device.h"

#include <SDL.h>

#include <mutex>

namespace qellib {

namespace {

constexpr Uint16 kDeviceSamples = 512;  // short drain steps keep the clock fine-grained

std::mutex g_audioLock;
int g_openDevices = 0;
bool g_started = false;

bool startAudio() {
    if (g_started) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // No usable driver at all: the dummy one still paces playback.
    g_started = SDL_Init(SDL_INIT_AUDIO) == 0 || SDL_AudioInit("dummy") == 0;
    return g_started;
}

SDL_AudioDeviceID openOn(const SDL_AudioSpec& want) {
    SDL_AudioSpec have;
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

}  // namespace

kelvra::Result<std::unique_ptr<SoundDevice>> SoundDevice::open(const QELWAVEFORMAT& format) {
    if (format.wFormatTag != kWaveFormatPcm || format.nBlockAlign == 0 || format.nAvgBytesPerSec == 0 ||
        (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) || format.nChannels < 1 || format.nChannels > 2)
        return kelvra::makeError("sound format is not 8- or 16-bit PCM with one or two channels");
    std::lock_guard<std::mutex> guard(g_audioLock);
    if (!startAudio()) return kelvra::makeError(std::string("cannot start SDL audio: ") + SDL_GetError());

    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.nSamplesPerSec);
    want.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.nChannels);
    want.samples = kDeviceSamples;
    SDL_AudioDeviceID device = openOn(want);
    if (device == 0 && SDL_GetCurrentAudioDriver() && std::string(SDL_GetCurrentAudioDriver()) != "dummy" &&
        g_openDevices == 0) {
        SDL_AudioQuit();
        if (SDL_AudioInit("dummy") == 0) device = openOn(want);
    }
    if (device == 0) return kelvra::makeError(std::string("cannot open a sound device: ") + SDL_GetError());
    SDL_PauseAudioDevice(device, 0);
    ++g_openDevices;
    const std::int64_t step = std::int64_t(kDeviceSamples) * 1'000'000 / format.nSamplesPerSec;
    return std::unique_ptr<SoundDevice>(new SoundDevice(device, format, step));
}

SoundDevice::~SoundDevice() {
    std::lock_guard<std::mutex> guard(g_audioLock);
    SDL_CloseAudioDevice(m_device);
    --g_openDevices;
}

bool SoundDevice::queue(const void* data, std::size_t size) {
    return SDL_QueueAudio(m_device, data, static_cast<Uint32>(size)) == 0;
}

std::size_t SoundDevice::queuedBytes() { return SDL_GetQueuedAudioSize(m_device); }

std::string SoundDevice::driverName() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

}  // namespace qellib
