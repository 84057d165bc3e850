// wav-write: mono WAV files built from segments played one after another: tones (sine, square, triangle,
// saw), frequency sweeps, noise, silence and raw 16-bit PCM. Each synthesised segment fades in and out over
// a few milliseconds so that segments join without clicks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Parses the segment texts (see USAGE in wav_writer.cpp) and appends their samples at the rate.
bool Synthesize(const std::vector<std::string>& segments, int rate, int fade_ms, std::vector<int16_t>* out,
                std::string* error);
// The command: wav-write [--rate HZ] [--bits 8|16] [--fade MS] OUT.wav SEGMENT...
int WavWriteMain(int argc, char** argv);
