// The demo's sounds: the interface bleep, the units' acknowledgements, weapons and explosions, and a short
// piece of music that loops without a seam. All are built from wav-write's segments (tones, sweeps, noise);
// a sound with several voices is each voice synthesised alone and then mixed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int SOUND_RATE = 22050;

struct SoundFile {
    std::string path; // e.g. "main/sound/bleep.wav"
    std::vector<int16_t> samples;
};

// False (with the reason) only when a segment text is wrong, which is a fault of this tool.
bool MakeSounds(std::vector<SoundFile>* out, std::string* error);
