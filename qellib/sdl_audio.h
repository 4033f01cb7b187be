// The SDL2 audio calls the sound device makes, resolved from libSDL2 when
// the first device opens rather than linked: a program that never plays a
// sound never maps SDL2 and the thirty-odd libraries it pulls in.
#pragma once

#include <SDL.h>

#include <string>

namespace kelvra::qellib {

struct SdlAudio {
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_Init) Init;
    decltype(&SDL_AudioInit) AudioInit;
    decltype(&SDL_AudioQuit) AudioQuit;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_QueueAudio) QueueAudio;
    decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize;
};

// Loads the library once; null when it or one of the calls is missing, with
// the reason in `why`.
const SdlAudio* sdlAudio(std::string& why);

}  // namespace kelvra::qellib
