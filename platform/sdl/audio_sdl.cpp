// The SDL audio output of the sound layer. SDL's audio thread calls back for each block; the block is
// mixed straight into SDL's buffer. SDL converts the format when the card wants another one.
#include <SDL.h>

#include <cstdio>

#include "platform/sound/audio_device.h"
#include "platform/sound/mixer.h"

namespace {

SDL_AudioDeviceID device = 0;

void Callback(void*, Uint8* stream, int length) {
    MixerRender(reinterpret_cast<int16_t*>(stream), length / static_cast<int>(sizeof(int16_t)));
}

} // namespace

namespace layer {

bool OpenAudioDevice(int rate) {
    if (device != 0) return true;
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
