// Synthesis in double precision, rounded to 16 bits; 8-bit files keep the high byte of each sample. Noise
// comes from a fixed linear congruential sequence, so the same arguments always give the same file.
#include "tools/tessarin/wav_write/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/byte_order.h"
#include "platform/sound/wav_file.h"
#include "tools/common/asset_input/asset_files.h"

namespace {

const char USAGE[] =
    "usage: wav-write [--rate HZ] [--bits 8|16] [--fade MS] OUT.wav SEGMENT...\n"
    "  Writes a mono PCM WAV file (default 22050 Hz, 8 bits, 5 ms fades) of the segments in order:\n"
    "  tone:HZ:MS[:VOLUME[:sine|square|triangle|saw]]   VOLUME in percent, default 80\n"
    "  sweep:FROM_HZ:TO_HZ:MS[:VOLUME]\n"
    "  noise:MS[:VOLUME[:SEED]]\n"
    "  silence:MS\n"
    "  raw:FILE                                          16-bit little-endian mono samples at the rate\n";

constexpr double PI = 3.14159265358979323846;
// A WAV file's sizes are 32 bits: its data chunk, behind the 36 bytes before it, holds at most this much.
constexpr uint64_t MAX_WAV_DATA_BYTES = 0xFFFFFFFFu - 36u;

// Always returns at least one part: "" gives one empty part, and "a::b" gives "a", "" and "b".
// This is why p[0] can be read without a check.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) return parts;
        start = colon + 1;
    }
}

// The text is refused when it is empty, has characters left after the number, or lies outside
// [low, high]. The negated range test also refuses NaN, and infinities fall outside every range
// used here.
bool Number(const std::string& text, double low, double high, double* value) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end || !(v >= low && v <= high)) return false;
    *value = v;
    return true;
}

// Scales by 32767, rounds halves upward, then clamps. 1.0 gives 32767 and -1.0 gives
// floor(-32766.5) = -32767, so only values below -1 reach -32768.
int16_t Round16(double v) {
    const double r = std::floor(v * 32767.0 + 0.5);
    return static_cast<int16_t>(r > 32767 ? 32767 : r < -32768 ? -32768 : r);
}

// Phase is counted in cycles, and only its fraction f in [0, 1) matters. The triangle rises from
// -1 at f = 0 to 1 at f = 0.5 and falls back toward -1. Any shape that is not named gives a sine.
double Wave(const std::string& shape, double phase) {
    const double f = phase - std::floor(phase);
    if (shape == "square") return f < 0.5 ? 1.0 : -1.0;
    if (shape == "triangle") return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
    if (shape == "saw") return 2 * f - 1;
    return std::sin(2 * PI * f);
}

} // namespace

// Samples are appended to out, which is not cleared first. On failure, out keeps the samples of
// the segments before the bad one.
bool Synthesize(const std::vector<std::string>& segments, int rate, int fade_ms, std::vector<int16_t>* out,
                std::string* error) {
    uint32_t noise = 1;
    for (const std::string& segment : segments) {
        const std::vector<std::string> p = Split(segment);
        const std::string& kind = p[0];
        auto bad = [&] {
            *error = "bad segment '" + segment + "'";
            return false;
        };
        if (kind == "raw") {
            std::vector<uint8_t> bytes;
            if (p.size() != 2) return bad();
            // Limits the raw file to the data bytes still free in a WAV file, at 2 bytes for each
            // sample already in out.
            if (!ReadInputFile(p[1], MAX_WAV_DATA_BYTES - 2 * out->size(), &bytes, error)) return false;
            if (bytes.size() % 2) return bad();
            // Raw samples skip volume and fades.
            for (size_t i = 0; i < bytes.size(); i += 2) out->push_back(ReadI16Le(bytes.data() + i));
            continue;
        }
        // 1. The segment's parameters.
        double from = 0, to = 0, ms = 0, volume = 80, seed = 1;
        std::string shape = "sine";
        bool ok = false;
        // Frequency must be from 1 Hz up to half the rate, length from 0 to 600000 ms, and volume
        // from 0 to 100 percent.
        if (kind == "tone" && p.size() >= 3 && p.size() <= 5) {
            ok = Number(p[1], 1, rate / 2.0, &from) && Number(p[2], 0, 600000, &ms) &&
                 (p.size() < 4 || Number(p[3], 0, 100, &volume));
            if (p.size() == 5) shape = p[4];
            ok = ok && (shape == "sine" || shape == "square" || shape == "triangle" || shape == "saw");
            // A tone is a sweep whose start and end frequencies are equal.
            to = from;
        } else if (kind == "sweep" && (p.size() == 4 || p.size() == 5)) {
            ok = Number(p[1], 1, rate / 2.0, &from) && Number(p[2], 1, rate / 2.0, &to) &&
                 Number(p[3], 0, 600000, &ms) && (p.size() < 5 || Number(p[4], 0, 100, &volume));
        } else if (kind == "noise" && p.size() >= 2 && p.size() <= 4) {
            ok = Number(p[1], 0, 600000, &ms) && (p.size() < 3 || Number(p[2], 0, 100, &volume)) &&
                 (p.size() < 4 || Number(p[3], 0, 4294967295.0, &seed));
            // Runs for every noise segment, so each one restarts its sequence at its own seed (1
            // unless given).
            noise = static_cast<uint32_t>(seed);
        } else if (kind == "silence" && p.size() == 2) {
            ok = Number(p[1], 0, 600000, &ms);
            // Zero volume makes every sample of a silence 0.
            volume = 0;
        }
        if (!ok) return bad();
        // 2. Its samples, with the fades.
        const long n = std::lround(ms * rate / 1000.0);
        // Checked before any sample is made, counting 2 bytes per sample, so the total always fits
        // a 32-bit WAV data size.
        if (2 * (out->size() + static_cast<uint64_t>(n)) > MAX_WAV_DATA_BYTES) {
            *error = "the sound is too long for a WAV file";
            return false;
        }
        // The fade length is truncated to whole samples and capped at half the segment, so the
        // ramp in and the ramp out never overlap. At 22050 Hz, 5 ms gives 110, and a 221-sample
        // segment allows at most 110.
        const long fade = std::min(static_cast<long>(fade_ms) * rate / 1000, n / 2);
        double phase = 0;
        for (long i = 0; i < n; ++i) {
            double v;
            if (kind == "noise") {
                // The 32-bit state wraps modulo 2^32, as unsigned arithmetic does.
                noise = noise * 1664525u + 1013904223u;
                // The top 24 bits, 0 to 16777215, divided by 8388607.5 give 0 to 2, so after
                // subtracting 1 the value lies in [-1, 1].
                v = static_cast<double>(noise >> 8) / 8388607.5 - 1.0;
            } else {
                v = Wave(shape, phase);
                // Each sample advances the phase by frequency / rate cycles. The frequency moves
                // linearly from "from" at i = 0 and would reach "to" only at i = n, one past the
                // last sample.
                phase += (from + (to - from) * static_cast<double>(i) / static_cast<double>(n)) / rate;
            }
            double gain = volume / 100.0;
            // The ramp in starts at gain 0 on the first sample.
            if (fade > 0 && i < fade) gain *= static_cast<double>(i) / fade;
            // The ramp out reaches 0 on the last sample (i = n - 1).
            if (fade > 0 && i >= n - fade) gain *= static_cast<double>(n - 1 - i) / fade;
            out->push_back(Round16(v * gain));
        }
    }
    return true;
}

// The first argument not starting with '-' is the output and the rest are segments. Every option
// value must lie between 0 and 192000. An unknown option, or an option without a valid value,
// clears the output so that the usage is printed.
int WavWriteMain(int argc, char** argv) {
    int rate = 22050, bits = 8, fade = 5;
    std::string output;
    std::vector<std::string> segments;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        double v = 0;
        if ((a == "--rate" || a == "--bits" || a == "--fade") && i + 1 < argc &&
            Number(argv[i + 1], 0, 192000, &v)) {
            ++i;
            (a == "--rate" ? rate : a == "--bits" ? bits : fade) = static_cast<int>(v);
        } else if (!a.empty() && a[0] != '-' && output.empty()) {
            output = a;
        } else if (!a.empty() && a[0] != '-') {
            segments.push_back(a);
        } else {
            output.clear();
            break;
        }
    }
    // A value such as --bits 12 is accepted by the parser and refused here; rates below 1000 Hz
    // are refused too.
    if (output.empty() || segments.empty() || (bits != 8 && bits != 16) || rate < 1000) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::vector<int16_t> samples;
    std::string error;
    if (!Synthesize(segments, rate, fade, &samples, &error)) {
        std::fprintf(stderr, "wav-write: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    if (bits == 16) {
        bytes = BuildWav16(rate, samples);
    } else {
        std::vector<uint8_t> pcm;
        // 8-bit WAV samples are unsigned, so the high byte is offset by 128: -32768 becomes 0 and
        // 32767 becomes 255.
        for (int16_t s : samples) pcm.push_back(static_cast<uint8_t>((s >> 8) + 128));
        bytes = BuildWav(rate, 8, 1, pcm);
    }
    if (!WriteWholeFile(output, bytes)) {
        std::fprintf(stderr, "wav-write: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s: %zu samples at %d Hz, %d bits\n", output.c_str(), samples.size(), rate, bits);
    return 0;
}
