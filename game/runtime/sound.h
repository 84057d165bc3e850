// The game's sound: short effects from a table of 64 loaded samples addressed by slot, and one looping
// music stream at a time. Effects play on the first idle mixer channel of 1 to 7 and are dropped when all
// seven are busy; music plays on channel 0. Every sound file is read whole through LoadFile, so sounds can
// live in the resource libraries. Samples are shared by name and counted: each LoadSample of a name needs
// its own FreeSample before the sample goes. All of it runs on the game's one thread.
#pragma once

#include "game/runtime/library.h"

struct MixerSample;
struct MixerStream;

constexpr int SAMPLE_SLOTS = 64;
constexpr int NO_SAMPLE = -1;
constexpr int MUSIC_CHANNEL = 0;
constexpr int FIRST_EFFECT_CHANNEL = 1;
constexpr int LAST_EFFECT_CHANNEL = 7;
constexpr int MUSIC_VOLUME = 170;
constexpr int MIX_RATE = 22050;

extern MixerSample* sample_handles[SAMPLE_SLOTS];
extern char* sample_names[SAMPLE_SLOTS];
// LoadSample calls not yet matched by FreeSample, per slot.
extern int sample_uses[SAMPLE_SLOTS];
extern MixerStream* music_stream;
extern char* music_name;

// Starts the mixer at 22050 Hz and empties the sample table (freeing what an earlier start loaded).
void InitSound();
// Stops the mixer at the end of the run.
void StopSound();
// The slot of the sample of that name, loading it into the highest free slot the first time. NO_SAMPLE
// when the table is full or the file is not a sound the mixer plays.
int LoadSample(const char* name);
// Plays the slot's sample on the first idle effect channel at the volume's low 8 bits.
void PlaySample(int slot, int volume);
// Undoes one LoadSample of the slot; the last one frees the sample.
void FreeSample(int slot);
// Opens the music file as the current stream (the same name again changes nothing); playback waits for
// PlayMusic.
void OpenMusic(const char* name);
// Plays the music on channel 0 at volume 170 unless it already plays there.
void PlayMusic();
// Silences the music and winds it back to its start.
void StopMusic();
// Silences the music; PlayMusic carries on where it stopped.
void PauseMusic();
