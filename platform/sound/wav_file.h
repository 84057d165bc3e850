// PCM WAV files (RIFF "WAVE" with a "fmt " and a "data" chunk), read from memory and written. The data comes
// from game files, so every chunk size and field is checked against the bytes that are really there; nothing
// here reads outside the buffer it is given. Only uncompressed PCM is taken: 8-bit unsigned or 16-bit signed,
// one or two channels, any rate from 1000 to 192000 Hz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum WavResult {
    WAV_OK = 0,
    WAV_NOT_RIFF = 1,    // no "RIFF" ... "WAVE" header
    WAV_TRUNCATED = 2,   // a chunk runs past the end of the data
    WAV_NO_FORMAT = 3,   // no "fmt " chunk before the "data" chunk
    WAV_UNSUPPORTED = 4, // not 8/16-bit PCM, 1-2 channels, 1000-192000 Hz
    WAV_NO_DATA = 5,     // no "data" chunk
};

struct WavInfo {
    int channels;       // 1 or 2
    int bits;           // 8 or 16
    int rate;           // frames per second
    const uint8_t* pcm; // first byte of the sample data, inside the parsed buffer
    uint32_t frames;    // whole frames in the data chunk
};

// True when the bytes begin like a WAV file (the RIFF and WAVE tags), whether or not the rest is sound.
bool LooksLikeWav(const uint8_t* data, size_t size);
int ParseWav(const uint8_t* data, size_t size, WavInfo* info);
// Frame `frame` (< info.frames) as one signed 16-bit value; two channels are averaged.
int16_t WavMonoFrame(const WavInfo& info, uint32_t frame);

// A WAV file of the given PCM data: interleaved frames, 8-bit unsigned or 16-bit signed little-endian.
std::vector<uint8_t> BuildWav(int rate, int bits, int channels, const std::vector<uint8_t>& pcm);
// A mono 16-bit WAV file of the values.
std::vector<uint8_t> BuildWav16(int rate, const std::vector<int16_t>& values);
