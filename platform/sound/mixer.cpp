// Mixing is plain integer arithmetic: every channel is resampled from its source rate to the mixing rate
// by linear interpolation in 16.16 fixed point, scaled by its volume and summed, and the sum is clipped to
// 16 bits. Streams are decoded while they are mixed, a frame at a time, on the device's thread and under the
// mixer's lock; a stream that yields no sound over a whole pass stops instead of looping on nothing.
#include "platform/sound/mixer.h"

#include <atomic>
#include <cassert>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/sound/audio_device.h"
#include "platform/sound/mpeg_stream.h"
#include "platform/sound/wav_file.h"
#include "platform/system/backend.h"

// Holds a whole WAV already converted to mono 16-bit at load, so mixing only reads pcm; frames may
// be 0, and playing such a sample leaves the channel idle.
struct MixerSample {
    int16_t* pcm;
    uint32_t frames;
    int rate;
};

// Reads either a parsed WAV through wav_pos or an MPEG decoder block by block, and rate follows
// whichever frame was read last, so it can change while playing.
struct MixerStream {
    bool is_mpeg;
    WavInfo wav;
    uint32_t wav_pos;
    MpegDecoder* mpeg;
    const int16_t* block;
    int block_length;
    int block_pos;
    int rate;
    // Resampling: the two source values around the output position and the fraction between them.
    bool primed;
    int16_t current;
    int16_t next;
    // Low 16 bits of a 16.16 position between current and next.
    uint32_t fraction;
    bool dead;           // a whole pass gave nothing
    // Also reported by MixerStreamPosition; Rewind resets it, so it restarts at each loop.
    uint64_t pass_count; // source frames taken in this pass
    // Kept paired with Channel::stream by DetachStream and MixerPlayStream, so a stream sits on at
    // most one channel.
    int channel;         // where it plays, or -1
};

namespace {

// Used when MixerStart gets a rate of 0 or less, and as an MPEG stream's rate until its first
// frame reports one.
constexpr int DEFAULT_RATE = 22050;
// MixerRender mixes at most this many frames per round so its accumulator fits on the stack.
constexpr int BLOCK = 256;

// Plays either a sample or a stream; position and step serve samples only, since streams keep
// their own fraction.
struct Channel {
    MixerSample* sample;
    uint64_t position; // 16.16 source frames
    uint64_t step;     // 16.16 source frames per output frame
    MixerStream* stream;
    int volume;
};

struct MixerState {
    std::mutex lock;
    Channel channels[MIXER_CHANNELS];
    int rate = DEFAULT_RATE;
    // Atomic so MixerHasDevice can read it without the lock, and so MixerStop's exchange closes
    // the device once.
    std::atomic<bool> device{false};
};

// Never destroyed: the device thread may still be mixing while the process exits.
MixerState& State() {
    static MixerState* state = new MixerState();
    return *state;
}

bool ValidChannel(int channel) {
    return channel >= 0 && channel < MIXER_CHANNELS;
}

// Example: 11025 Hz into 22050 gives (11025 << 16) / 22050 = 32768, half a source frame per output
// frame; 44100 into 22050 gives 131072, two frames.
uint64_t StepFor(int source_rate, int mix_rate) {
    return (static_cast<uint64_t>(source_rate) << 16) / static_cast<uint64_t>(mix_rate);
}

// a + (b - a) * fraction / 65536, in 64 bits: the product does not fit an int.
int Interpolate(int a, int b, uint32_t fraction) {
    // Example: a = 100, b = 200, fraction 0x8000 gives 100 + (100 * 32768 >> 16) = 150.
    return a + static_cast<int>((static_cast<int64_t>(b - a) * fraction) >> 16);
}

void DetachStream(Channel& channel) {
    if (channel.stream) channel.stream->channel = -1;
    channel.stream = nullptr;
}

// Leaves dead as it is; MixerStopStream clears it itself.
void Rewind(MixerStream* s) {
    s->wav_pos = 0;
    if (s->is_mpeg) MpegRewind(s->mpeg);
    s->block = nullptr;
    s->block_length = 0;
    s->block_pos = 0;
    s->pass_count = 0;
    s->primed = false;
    s->fraction = 0;
}

// The stream's next source value, looping at the end of the data; false once a pass gave nothing.
bool StreamSource(MixerStream* s, int16_t* value) {
    // Only end-of-data wraps count as passes, so a call loops the data at most twice before giving
    // up; decoding a new MPEG block does not count.
    for (int passes = 0; passes < 2 && !s->dead;) {
        if (!s->is_mpeg) {
            if (s->wav_pos < s->wav.frames) {
                *value = WavMonoFrame(s->wav, s->wav_pos++);
                s->rate = s->wav.rate;
                ++s->pass_count;
                return true;
            }
        } else {
            if (s->block_pos < s->block_length) {
                *value = s->block[s->block_pos++];
                ++s->pass_count;
                return true;
            }
            int rate = 0;
            const int n = MpegNextFrame(s->mpeg, &s->block, &rate);
            if (n > 0) {
                s->block_length = n;
                s->block_pos = 0;
                s->rate = rate;
                continue;
            }
        }
        // End of the data: loop, unless this pass was empty.
        if (s->pass_count == 0) s->dead = true;
        // Priming and fraction survive the rewind so interpolation runs straight across the loop
        // point instead of restarting.
        const bool keep_primed = s->primed;
        const uint32_t fraction = s->fraction;
        Rewind(s);
        s->primed = keep_primed;
        s->fraction = fraction;
        ++passes;
    }
    s->dead = true;
    return false;
}

// Adds the channel's next frames, scaled by volume, into acc; the channel falls idle at its end.
void MixChannel(Channel& c, int mix_rate, int32_t* acc, int frames) {
    if (c.sample) {
        const MixerSample* s = c.sample;
        for (int i = 0; i < frames; ++i) {
            // Example: position 0x18000 reads index 1, halfway towards index 2; the last frame
            // pairs with itself rather than reading past the end.
            const uint64_t index = c.position >> 16;
            if (index >= s->frames) {
                c.sample = nullptr;
                return;
            }
            const int a = s->pcm[index];
            const int b = index + 1 < s->frames ? s->pcm[index + 1] : a;
            acc[i] += Interpolate(a, b, static_cast<uint32_t>(c.position & 0xFFFF)) * c.volume;
            c.position += c.step;
        }
        return;
    }
    MixerStream* s = c.stream;
    if (!s) return;
    // A stream needs two source values before it can interpolate; if it cannot give them it is
    // detached and stays dead.
    if (!s->primed) {
        if (!StreamSource(s, &s->current) || !StreamSource(s, &s->next)) {
            DetachStream(c);
            return;
        }
        s->primed = true;
        s->fraction = 0;
    }
    for (int i = 0; i < frames; ++i) {
        const int a = s->current;
        const int b = s->next;
        acc[i] += Interpolate(a, b, s->fraction) * c.volume;
        // Recomputed each output frame because an MPEG stream's rate can change between frames;
        // with step 2.0 the while loop takes two source values per output frame.
        uint64_t f = s->fraction + StepFor(s->rate, mix_rate);
        while (f >= 0x10000) {
            f -= 0x10000;
            s->current = s->next;
            if (!StreamSource(s, &s->next)) {
                DetachStream(c);
                return;
            }
        }
        s->fraction = static_cast<uint32_t>(f);
    }
}

} // namespace

// Stops any open device, then clears every channel under the lock; detaching first sets each
// attached stream's channel to -1 so none still points at a cleared channel.
bool MixerStart(int rate, MixerDevice device) {
    MixerStop();
    MixerState& m = State();
    {
        std::lock_guard<std::mutex> guard(m.lock);
        for (Channel& c : m.channels) {
            DetachStream(c);
            c = Channel{};
        }
        m.rate = rate > 0 ? rate : DEFAULT_RATE;
    }
    const bool want_sdl = device == MIXER_DEVICE_SDL ||
                          (device == MIXER_DEVICE_AUTO && PlatformActiveBackend() == PLATFORM_SDL);
    // The weak functions are null when the SDL part is not linked, so their address is checked
    // before the call; with no device m.device stays false from MixerStop.
    if (want_sdl && layer::OpenAudioDevice && layer::OpenAudioDevice(m.rate)) m.device = true;
    return m.device;
}

void MixerStop() {
    MixerState& m = State();
    if (m.device.exchange(false) && layer::CloseAudioDevice) layer::CloseAudioDevice();
}

bool MixerHasDevice() {
    return State().device;
}

// The buffer gets at least one element so a WAV with no frames still has a valid pcm.
MixerSample* MixerLoadSample(const void* data, size_t size) {
    WavInfo wav;
    if (ParseWav(static_cast<const uint8_t*>(data), size, &wav) != WAV_OK) return nullptr;
    MixerSample* s = new (std::nothrow) MixerSample{nullptr, wav.frames, wav.rate};
    if (!s) return nullptr;
    s->pcm = new (std::nothrow) int16_t[wav.frames ? wav.frames : 1];
    if (!s->pcm) {
        delete s;
        return nullptr;
    }
    for (uint32_t i = 0; i < wav.frames; ++i) s->pcm[i] = WavMonoFrame(wav, i);
    return s;
}

void MixerFreeSample(MixerSample* sample) {
    if (!sample) return;
    MixerState& m = State();
    std::lock_guard<std::mutex> guard(m.lock);
    // Channels stop using the sample under the lock before it is freed, so MixerRender never reads
    // freed pcm.
    for (Channel& c : m.channels)
        if (c.sample == sample) c.sample = nullptr;
    delete[] sample->pcm;
    delete sample;
}

uint32_t MixerSampleFrames(const MixerSample* sample) {
    return sample ? sample->frames : 0;
}
MixerStream* MixerOpenStream(const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Value-initialised, so every field starts zero or false; channel is then set to -1 for
    // unattached.
    MixerStream* s = new (std::nothrow) MixerStream();
    if (!s) return nullptr;
    s->channel = -1;
    if (LooksLikeWav(bytes, size)) {
        // A WAV with no frames is refused here, so a WAV stream always has a frame to start with.
        if (ParseWav(bytes, size, &s->wav) != WAV_OK || s->wav.frames == 0) {
            delete s;
            return nullptr;
        }
        s->rate = s->wav.rate;
    } else {
        s->is_mpeg = true;
        s->mpeg = MpegOpen(bytes, size);
        if (!s->mpeg) {
            delete s;
            return nullptr;
        }
        s->rate = DEFAULT_RATE;
    }
    return s;
}

void MixerCloseStream(MixerStream* stream) {
    if (!stream) return;
    MixerState& m = State();
    std::lock_guard<std::mutex> guard(m.lock);
    // Detached under the lock before deletion, so the device thread cannot mix a deleted stream.
    if (ValidChannel(stream->channel)) DetachStream(m.channels[stream->channel]);
    MpegClose(stream->mpeg);
    delete stream;
}

void MixerStopStream(MixerStream* stream) {
    if (!stream) return;
    MixerState& m = State();
    std::lock_guard<std::mutex> guard(m.lock);
    if (ValidChannel(stream->channel)) DetachStream(m.channels[stream->channel]);
    Rewind(stream);
    // Clearing dead lets a stream that ran out be played again from its start.
    stream->dead = false;
}

uint64_t MixerStreamPosition(const MixerStream* stream) {
    if (!stream) return 0;
    MixerState& m = State();
    std::lock_guard<std::mutex> guard(m.lock);
    return stream->pass_count;
}

bool MixerIsPlaying(int channel) {
    if (!ValidChannel(channel)) return false;
    MixerState& m = State();
    std::lock_guard<std::mutex> guard(m.lock);
    const Channel& c = m.channels[channel];
    return c.sample || c.stream;
}

void MixerPlaySample(int channel, MixerSample* sample) {
    if (!ValidChannel(channel) || !sample) return;
    MixerState& m = State();
    std::lock_guard<std::mutex> guard(m.lock);
    Channel& c = m.channels[channel];
    DetachStream(c);
    c.sample = sample->frames ? sample : nullptr;
    c.position = 0;
    c.step = StepFor(sample->rate, m.rate);
    c.volume = MIXER_MAX_VOLUME;
}

void MixerPlayStream(int channel, MixerStream* stream) {
    if (!ValidChannel(channel) || !stream) return;
    MixerState& m = State();
    std::lock_guard<std::mutex> guard(m.lock);
    // A dead stream is not attached; MixerStopStream must revive it first.
    if (stream->dead) return;
    // Taking a stream from another channel frees that channel, keeping the one-channel pairing.
    if (ValidChannel(stream->channel)) DetachStream(m.channels[stream->channel]);
    Channel& c = m.channels[channel];
    DetachStream(c);
    c.sample = nullptr;
    c.stream = stream;
    c.volume = MIXER_MAX_VOLUME;
    stream->channel = channel;
}

void MixerSetVolume(int channel, int volume) {
    if (!ValidChannel(channel)) return;
    MixerState& m = State();
    std::lock_guard<std::mutex> guard(m.lock);
    // Clamped to 0..MIXER_MAX_VOLUME, the scale MixerRender divides by.
    m.channels[channel].volume = volume < 0 ? 0 : volume > MIXER_MAX_VOLUME ? MIXER_MAX_VOLUME : volume;
}

void MixerStopChannel(int channel) {
    if (!ValidChannel(channel)) return;
    MixerState& m = State();
    std::lock_guard<std::mutex> guard(m.lock);
    Channel& c = m.channels[channel];
    DetachStream(c);
    c.sample = nullptr;
}

const MixerSample* MixerChannelSample(int channel) {
    if (!ValidChannel(channel)) return nullptr;
    MixerState& m = State();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.channels[channel].sample;
}

// Holds the lock for the whole call, so no channel, sample or stream changes mid-buffer.
void MixerRender(int16_t* out, int frames) {
    if (!out || frames <= 0) return;
    MixerState& m = State();
    std::lock_guard<std::mutex> guard(m.lock);
    int32_t acc[BLOCK];
    for (int done = 0; done < frames;) {
        const int n = frames - done < BLOCK ? frames - done : BLOCK;
        std::memset(acc, 0, sizeof acc);
        for (Channel& c : m.channels) MixChannel(c, m.rate, acc, n);
        for (int i = 0; i < n; ++i) {
            // Each channel added value times volume, so dividing by the full volume restores the
            // 16-bit scale; two full-volume channels at 20000 sum to 40000 and clip to 32767.
            int v = acc[i] / MIXER_MAX_VOLUME;
            out[done + i] = static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
        }
        done += n;
    }
}
