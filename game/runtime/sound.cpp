// A thin table over the sound layer's mixer. Samples are decoded into the mixer's own memory, so a sample
// file is freed as soon as it is loaded; a music file stays until its stream is closed, because the stream
// reads from it. The stream is always closed before its file is freed.
#include "game/runtime/sound.h"

#include <cstring>
#include <new>

#include "platform/sound/mixer.h"

MixerSample* sample_handles[SAMPLE_SLOTS];
char* sample_names[SAMPLE_SLOTS];
int sample_uses[SAMPLE_SLOTS];
MixerStream* music_stream = nullptr;
char* music_name = nullptr;

namespace {

// The music file's bytes stay while its stream is open: the stream reads them.
LoadedFile music_file = {0, nullptr};

bool ValidSlot(int slot) {
    return slot >= 0 && slot < SAMPLE_SLOTS && sample_handles[slot];
}

char* CopyText(const char* text) {
    char* copy = new (std::nothrow) char[std::strlen(text) + 1];
    if (copy) std::strcpy(copy, text);
    return copy;
}

void EmptySlot(int slot) {
    MixerFreeSample(sample_handles[slot]);
    delete[] sample_names[slot];
    sample_handles[slot] = nullptr;
    sample_names[slot] = nullptr;
    sample_uses[slot] = 0;
}

void CloseMusic() {
    MixerCloseStream(music_stream);
    music_stream = nullptr;
    FreeFile(music_file);
}

} // namespace

void InitSound() {
    MixerStart(MIX_RATE, MIXER_DEVICE_AUTO);
    for (int slot = 0; slot < SAMPLE_SLOTS; ++slot) EmptySlot(slot);
    CloseMusic();
    delete[] music_name;
    music_name = nullptr;
}

void StopSound() {
    MixerStop();
}

int LoadSample(const char* name) {
    if (!name) return NO_SAMPLE;
    // 1. Already loaded: one more use of the same slot.
    for (int slot = 0; slot < SAMPLE_SLOTS; ++slot) {
        if (ValidSlot(slot) && std::strcmp(sample_names[slot], name) == 0) {
            ++sample_uses[slot];
            return slot;
        }
    }
    // 2. The highest free slot.
    int slot = SAMPLE_SLOTS - 1;
    while (slot >= 0 && sample_handles[slot]) --slot;
    if (slot < 0) return NO_SAMPLE;
    // 3. Decoded into the mixer; the file is not needed afterwards.
    LoadedFile file = LoadFile(name);
    MixerSample* sample = MixerLoadSample(file.data, file.size);
    FreeFile(file);
    char* copy = sample ? CopyText(name) : nullptr;
    if (!copy) {
        MixerFreeSample(sample);
        if (!sample) ReportDamagedFile("sound", name);
        return NO_SAMPLE;
    }
    sample_handles[slot] = sample;
    sample_names[slot] = copy;
    sample_uses[slot] = 1;
    return slot;
}

void PlaySample(int slot, int volume) {
    if (!ValidSlot(slot)) return;
    for (int channel = FIRST_EFFECT_CHANNEL; channel <= LAST_EFFECT_CHANNEL; ++channel) {
        if (MixerIsPlaying(channel)) continue;
        MixerPlaySample(channel, sample_handles[slot]);
        MixerSetVolume(channel, volume & 0xFF);
        return;
    }
    // All effect channels busy: the effect is dropped.
}

void FreeSample(int slot) {
    if (!ValidSlot(slot)) return;
    if (--sample_uses[slot] <= 0) EmptySlot(slot);
}

void OpenMusic(const char* name) {
    if (!name) return;
    // 1. The music already open stays as it is, playing or not.
    if (music_name && std::strcmp(music_name, name) == 0) return;
    // 2. The old stream closed before its file goes.
    CloseMusic();
    delete[] music_name;
    music_name = CopyText(name);
    // 3. The new stream over the new file.
    music_file = LoadFile(name);
    music_stream = MixerOpenStream(music_file.data, music_file.size);
    if (!music_stream) {
        ReportDamagedFile("music", name);
        FreeFile(music_file);
    }
}

void PlayMusic() {
    if (!music_stream || MixerIsPlaying(MUSIC_CHANNEL)) return;
    MixerPlayStream(MUSIC_CHANNEL, music_stream);
    MixerSetVolume(MUSIC_CHANNEL, MUSIC_VOLUME);
}

void StopMusic() {
    MixerStopChannel(MUSIC_CHANNEL);
    MixerStopStream(music_stream);
}

void PauseMusic() {
    MixerStopChannel(MUSIC_CHANNEL);
}
