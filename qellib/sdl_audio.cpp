// SDL2 loaded on first use (see sdl_audio.h).
#include "qellib/sdl_audio.h"

#include <dlfcn.h>

namespace kelvra::qellib {
namespace {

// Outcome of the single load attempt: the resolved calls, and when ok is false, the reason in
// error.
struct Loaded {
    SdlAudio calls{};
    std::string error;
    bool ok = false;
};

// Looks the symbol up by name and casts it to the pointer type of the slot it fills. On failure it
// records the missing name in error and returns false.
template <typename F>
bool resolve(void* library, const char* name, F& into, std::string& error) {
    into = reinterpret_cast<F>(dlsym(library, name));
    if (into == nullptr) error = std::string("SDL2 has no ") + name;
    return into != nullptr;
}

// RTLD_NOW resolves the library's own symbols at open, so a broken library fails here. The &&
// chain stops at the first missing call, leaving later slots null and error naming that call.
Loaded load() {
    Loaded loaded;
    // Kept for the life of the process: SDL's audio thread runs from it.
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        loaded.error = std::string("cannot load SDL2: ") + (why != nullptr ? why : "unknown error");
        return loaded;
    }
    SdlAudio& c = loaded.calls;
    std::string& e = loaded.error;
    loaded.ok = resolve(library, "SDL_SetHint", c.SetHint, e) && resolve(library, "SDL_Init", c.Init, e) &&
                resolve(library, "SDL_AudioInit", c.AudioInit, e) && resolve(library, "SDL_AudioQuit", c.AudioQuit, e) &&
                resolve(library, "SDL_GetError", c.GetError, e) &&
                resolve(library, "SDL_GetCurrentAudioDriver", c.GetCurrentAudioDriver, e) &&
                resolve(library, "SDL_OpenAudioDevice", c.OpenAudioDevice, e) &&
                resolve(library, "SDL_PauseAudioDevice", c.PauseAudioDevice, e) &&
                resolve(library, "SDL_CloseAudioDevice", c.CloseAudioDevice, e) &&
                resolve(library, "SDL_QueueAudio", c.QueueAudio, e) &&
                resolve(library, "SDL_GetQueuedAudioSize", c.GetQueuedAudioSize, e);
    return loaded;
}

}  // namespace

const SdlAudio* sdlAudio(std::string& why) {
    // Function-local static, so load runs only on the first call. A failed load is cached as well:
    // later calls return the same reason without trying again.
    static const Loaded loaded = load();
    if (!loaded.ok) {
        why = loaded.error;
        return nullptr;
    }
    return &loaded.calls;
}

}  // namespace kelvra::qellib
