// The SDL audio output of the sound layer. SDL's audio thread calls back for each block; the block is
// mixed straight into SDL's buffer. SDL converts the format when the card wants another one. When no device
// opens, the one line "No sound: ..." says so and the program goes on silent; ALSA, which SDL loads by
// itself, would print its own lines about the missing card first, so its error handler is made silent
// before SDL opens audio (for the whole run: SDL's device watch asks ALSA again later).
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>

#include "platform/sound/audio_device.h"
#include "platform/sound/mixer.h"

namespace {

SDL_AudioDeviceID device = 0;
bool alsa_silenced = false;

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA's snd_lib_error_set_handler, reached in the library SDL opens (the same copy: a second dlopen of a
// loaded library gives the same one). Nothing happens where ALSA is not installed.
void SilenceAlsa() {
    if (alsa_silenced) return;
    alsa_silenced = true;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;
    auto set_handler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler) set_handler(IgnoreAlsaError);
}

void Callback(void*, Uint8* stream, int length) {
    MixerRender(reinterpret_cast<int16_t*>(stream), length / static_cast<int>(sizeof(int16_t)));
}

} // namespace

namespace layer {

bool OpenAudioDevice(int rate) {
    if (device != 0) return true;
    SilenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "No sound: %s\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want = {};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = Callback;
    SDL_AudioSpec have = {};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        std::fprintf(stderr, "No sound: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void CloseAudioDevice() {
    if (device == 0) return;
    // SDL_CloseAudioDevice waits for a callback in progress.
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace layer
