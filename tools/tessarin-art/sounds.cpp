// Effects are short (under half a second) so the mixer's 64 sample slots hold them easily. The music is
// four bars in A minor (Am, F, C, G) at 125 beats a minute (an eighth is 240 ms, a whole number of samples,
// so the voices end together): a bass on the beats, an arpeggio in eighths and a soft pad, 7.68 s in all;
// every note fades in and out over a few milliseconds, so the end joins the start when the stream loops.
// Noisy sounds pass a one-pole low-pass filter so they thud instead of hiss.
#include "tools/tessarin-art/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/wav-write/wav_writer.h"

namespace {

constexpr int FADE_MS = 4;

double MidiHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

std::string Tone(int note, int ms, int volume, const char* shape) {
    char text[96];
    std::snprintf(text, sizeof text, "tone:%.3f:%d:%d:%s", MidiHz(note), ms, volume, shape);
    return text;
}

bool Voice(const std::vector<std::string>& segments, std::vector<int16_t>* out, std::string* error) {
    return Synthesize(segments, SOUND_RATE, FADE_MS, out, error);
}

// Adds the voices sample by sample, each with its gain, and scales the sum into range.
std::vector<int16_t> MixVoices(const std::vector<std::vector<int16_t>>& voices,
                               const std::vector<double>& gains) {
    size_t n = 0;
    for (const auto& v : voices) n = std::max(n, v.size());
    std::vector<double> sum(n, 0.0);
    for (size_t k = 0; k < voices.size(); ++k)
        for (size_t i = 0; i < voices[k].size(); ++i) sum[i] += voices[k][i] * gains[k];
    double peak = 1;
    for (double s : sum) peak = std::max(peak, std::fabs(s));
    const double scale = peak > 30000 ? 30000 / peak : 1;
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(std::lround(sum[i] * scale));
    return out;
}

void LowPass(std::vector<int16_t>* samples, double cutoff_hz) {
    const double rc = 1.0 / (2 * 3.14159265358979323846 * cutoff_hz), dt = 1.0 / SOUND_RATE;
    const double alpha = dt / (rc + dt);
    double y = 0;
    for (int16_t& s : *samples) {
        y += alpha * (s - y);
        s = static_cast<int16_t>(std::lround(y));
    }
}

// Scales the sound to the peak, through a soft clipper when `drive` is above 1 (louder without clicks).
void Level(std::vector<int16_t>* samples, int peak_level, double drive) {
    double peak = 1;
    for (int16_t s : *samples) peak = std::max(peak, std::fabs(static_cast<double>(s)));
    const double top = std::tanh(drive);
    for (int16_t& s : *samples)
        s = static_cast<int16_t>(std::lround(std::tanh(drive * s / peak) / top * peak_level));
}

// A sound effect: the segments, low-passed when `cutoff` is given, at a peak of `level`.
bool Effect(const std::string& name, const std::vector<std::string>& segments, double cutoff, int level,
            double drive, std::vector<SoundFile>* out, std::string* error) {
    SoundFile f;
    f.path = "main/sound/" + name + ".wav";
    if (!Voice(segments, &f.samples, error)) return false;
    if (cutoff > 0) LowPass(&f.samples, cutoff);
    Level(&f.samples, level, drive);
    out->push_back(std::move(f));
    return true;
}

bool Music(SoundFile* out, std::string* error) {
    // Chord roots and the tones of each bar (MIDI numbers).
    const int roots[4] = {45, 41, 48, 43};
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    std::vector<std::string> bass, arp, pad1, pad2, pad3;
    for (int bar = 0; bar < 4; ++bar) {
        for (int beat = 0; beat < 4; ++beat)
            bass.push_back(Tone(roots[bar] + (beat == 2 ? 7 : 0), 480, 90, "triangle"));
        const int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int e = 0; e < 8; ++e)
            arp.push_back(
                Tone(chords[bar][order[e]] + (e >= 4 && order[e] == 0 ? 12 : 0), 240, 60, "square"));
        pad1.push_back(Tone(chords[bar][0] - 12, 1920, 70, "sine"));
        pad2.push_back(Tone(chords[bar][1] - 12, 1920, 70, "sine"));
        pad3.push_back(Tone(chords[bar][2] - 12, 1920, 70, "sine"));
    }
    std::vector<std::vector<int16_t>> voices(5);
    const std::vector<std::string>* parts[5] = {&bass, &arp, &pad1, &pad2, &pad3};
    for (int k = 0; k < 5; ++k)
        if (!Voice(*parts[k], &voices[k], error)) return false;
    LowPass(&voices[1], 2500);
    Level(&voices[1], 26000, 1);
    out->path = "main/music/theme.wav";
    out->samples = MixVoices(voices, {0.55, 0.22, 0.18, 0.18, 0.18});
    return true;
}

} // namespace

bool MakeSounds(std::vector<SoundFile>* out, std::string* error) {
    // 1. The interface and the acknowledgements.
    if (!Effect("bleep", {"tone:1320:35:55:square", "tone:1760:45:45:square"}, 6000, 15000, 1, out, error))
        return false;
    if (!Effect("select", {"sweep:700:1400:60:55", Tone(84, 70, 50, "triangle")}, 0, 16000, 1, out, error))
        return false;
    if (!Effect("move", {Tone(81, 60, 55, "triangle"), Tone(76, 90, 55, "triangle")}, 0, 16000, 1, out,
                error))
        return false;
    if (!Effect("build",
                {Tone(72, 70, 45, "square"), Tone(76, 70, 45, "square"), Tone(79, 130, 45, "square")}, 5000,
                15000, 1, out, error))
        return false;
    // 2. Weapons and explosions.
    if (!Effect("fire", {"noise:22:95:3", "silence:30", "noise:22:90:5", "silence:30", "noise:22:85:7"}, 3500,
                26000, 2, out, error))
        return false;
    if (!Effect("laser", {"sweep:2600:260:200:70"}, 0, 22000, 1, out, error)) return false;
    SoundFile missile;
    std::vector<int16_t> whoosh, hiss;
    if (!Voice({"sweep:180:720:260:70"}, &whoosh, error) || !Voice({"noise:260:60:11"}, &hiss, error))
        return false;
    LowPass(&hiss, 1800);
    Level(&hiss, 26000, 1);
    missile.path = "main/sound/missile.wav";
    missile.samples = MixVoices({whoosh, hiss}, {0.6, 0.8});
    out->push_back(missile);
    if (!Effect(
            "explode",
            {"noise:50:100:13", "noise:80:85:17", "noise:120:60:19", "noise:180:35:23", "noise:220:15:29"},
            900, 30000, 3, out, error))
        return false;
    // 3. The music.
    SoundFile music;
    if (!Music(&music, error)) return false;
    out->push_back(music);
    return true;
}
