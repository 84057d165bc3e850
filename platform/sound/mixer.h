// The game's sound layer: a software mixer of our own with eight channels, short samples decoded from WAV
// into memory of the mixer's own, and looping music streamed from WAV or MPEG audio held in the caller's
// memory. Output is signed 16-bit mono at the mixing rate (22050 Hz for the game).
//
// Two devices take the output. The SDL device plays it on the host's sound card from SDL's audio thread.
// The null device plays nothing: nothing advances until someone calls MixerRender, which is how tests
// drive the mixer frame by frame. When the SDL device cannot open, the mixer falls back to the null device
// and the program runs silent.
//
// One lock guards all mixer state; the device thread takes it for each block it mixes, every call here
// takes it too, so the game thread may call anything at any time. A sample or stream is taken off every
// channel before it is freed or closed, and after MixerCloseStream returns the mixer never touches the
// stream's memory again.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MIXER_CHANNELS = 8;
constexpr int MIXER_MAX_VOLUME = 255;

enum MixerDevice {
    MIXER_DEVICE_AUTO = 0, // SDL when the platform runs its SDL backend, else null
    MIXER_DEVICE_NULL = 1,
    MIXER_DEVICE_SDL = 2,
};

struct MixerSample;
struct MixerStream;

// (Re)starts the mixer: every channel idle, the device opened. Returns true when a real device plays.
// Samples and streams made before stay valid.
bool MixerStart(int rate, MixerDevice device);
// Closes the device (the mixer keeps working on the null device).
void MixerStop();
bool MixerHasDevice();

// A sample from WAV bytes, copied; null when the bytes are not a WAV file this mixer plays.
MixerSample* MixerLoadSample(const void* data, size_t size);
// Stops every channel playing the sample, then frees it. Null is ignored.
void MixerFreeSample(MixerSample* sample);
// Length in source frames, for tests and tools.
uint32_t MixerSampleFrames(const MixerSample* sample);

// A stream over WAV or MPEG bytes that stay owned by the caller and must outlive the stream. Null when
// the bytes decode as neither.
MixerStream* MixerOpenStream(const void* data, size_t size);
// Stops it wherever it plays and releases it; its memory is no longer read once this returns.
void MixerCloseStream(MixerStream* stream);
// Takes the stream off its channel and winds it back to the start.
void MixerStopStream(MixerStream* stream);
// Source frames delivered since the stream's start (wraps to 0 when it loops), for tests.
uint64_t MixerStreamPosition(const MixerStream* stream);

// Channel operations; channels outside 0..7 are ignored (and never playing).
bool MixerIsPlaying(int channel);
// Starts the sample on exactly this channel at full volume, replacing what played there.
void MixerPlaySample(int channel, MixerSample* sample);
// Plays the stream, looping, on this channel from where it last stopped; a stream plays on one channel at
// a time, so it leaves any other channel.
void MixerPlayStream(int channel, MixerStream* stream);
void MixerSetVolume(int channel, int volume);
// Silences the channel. A stream taken off keeps its position.
void MixerStopChannel(int channel);
// What the channel plays, for tests: the sample (or null).
const MixerSample* MixerChannelSample(int channel);

// Mixes the next `frames` output frames into out. The SDL device calls it from its own thread; with the
// null device, tests call it.
void MixerRender(int16_t* out, int frames);
