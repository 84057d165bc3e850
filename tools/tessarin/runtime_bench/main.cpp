// runtime-bench: mixing (eight channels, 22050 Hz), drawing (a full-view paletted picture, alpha sprites,
// the raw terrain view) and reading compressed library members, each timed over many rounds. One result
// per line on stdout.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/runtime/image.h"
#include "game/runtime/library.h"
#include "game/runtime/library_writer.h"
#include "game/runtime/screen.h"
#include "platform/platform.h"
#include "platform/sound/mixer.h"
#include "platform/sound/wav_file.h"

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so changes to the system time do not distort the timings; the result is
// in seconds as a double.
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A test picture plain or with an alpha plane.
enum class PictureAlpha { NONE, PLANE };

// Builds a one-frame picture file in memory: the written header, a 4-byte little-endian pixel
// count n, n palette indices, then n alpha bytes when an alpha plane is asked for. Palette entry i
// is i*257, so 1 gives 257 and 255 gives 65535.
std::vector<uint8_t> Picture(int w, int h, PictureAlpha with) {
    const bool alpha = with == PictureAlpha::PLANE;
    PictureHeader header = {};
    header.strip_width = static_cast<uint16_t>(w);
    header.height = static_cast<uint16_t>(alpha ? 2 * h : h);
    header.frame_count = 1;
    header.alpha = alpha ? 1 : 0;
    header.loop_first = header.loop_last = 1;
    for (int i = 0; i < 256; ++i) header.palette[i] = static_cast<uint16_t>(i * 257);
    std::vector<uint8_t> out(PICTURE_HEADER_SIZE);
    WritePictureHeader(header, out.data());
    std::vector<uint8_t> index, a;
    for (int p = 0; p < w * h; ++p) {
        // Indices cycle through 0..199. The edge is the pixel's distance to the nearest border; in
        // a 32x32 sprite, (1,10) has edge 1 and alpha 0, (4,10) has edge 4 and alpha 128, and
        // (10,10) has alpha 255.
        index.push_back(static_cast<uint8_t>(p % 200));
        // A sprite: a transparent margin, translucent rim, opaque body.
        const int x = p % w, y = p / w, edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
        a.push_back(static_cast<uint8_t>(edge < 3 ? 0 : edge < 5 ? 128 : 255));
    }
    // Every fully clear pixel gets index 1 with alpha 0 whatever its own index was; the other
    // pixels keep their index and alpha pair.
    if (alpha) {
        std::vector<uint8_t> pi, pa;
        for (size_t i = 0; i < index.size(); ++i) {
            if (a[i] == 0) {
                pi.push_back(1);
                pa.push_back(0);
            } else {
                pi.push_back(index[i]);
                pa.push_back(a[i]);
            }
        }
        // One more pixel (index 255, alpha 0) follows the pixels, so n is w*h+1 with alpha (1025
        // for 32x32) and w*h without.
        pi.push_back(255);
        pa.push_back(0);
        index = pi;
        a = pa;
    }
    const uint32_t n = static_cast<uint32_t>(index.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    out.insert(out.end(), index.begin(), index.end());
    if (alpha) out.insert(out.end(), a.begin(), a.end());
    return out;
}

} // namespace

int main() {
    // 1. Mixing: seven effects and a looping stream.
    MixerStart(22050, MIXER_DEVICE_NULL);
    std::vector<int16_t> tone(22050);
    // A sawtooth from -10000 up to 9999: i=0 gives -10000 and i=1 gives -9903.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>((i * 97) % 20000 - 10000);
    // The same 22050 samples are wrapped once at 11025 Hz for the effect and once at 22050 Hz for
    // the stream.
    const std::vector<uint8_t> effect = BuildWav16(11025, tone);
    const std::vector<uint8_t> music = BuildWav16(22050, tone);
    MixerSample* sample = MixerLoadSample(effect.data(), effect.size());
    MixerStream* stream = MixerOpenStream(music.data(), music.size());
    // The stream takes channel 0; the loop below keeps channels 1 to 7 for the effect.
    MixerPlayStream(0, stream);
    std::vector<int16_t> block(512);
    const int seconds_of_sound = 60;
    Clock::time_point start = Clock::now();
    // 60*22050/512 is 2583 whole blocks, which is 1322496 samples and just under the 60 seconds
    // the results divide by.
    for (int n = 0; n < seconds_of_sound * 22050 / 512; ++n) {
        // Any effect channel that has finished is restarted before each block, so seven effects
        // stay busy.
        for (int c = 1; c < 8; ++c)
            if (!MixerIsPlaying(c)) MixerPlaySample(c, sample);
        MixerRender(block.data(), 512);
    }
    const double mix = Seconds(start);
    // For example, 0.3 s spent mixing gives 5 ms per second of sound and 200x real time.
    std::printf("mixing 8 channels: %.3f ms per second of sound (%.0fx real time)\n",
                1000 * mix / seconds_of_sound, seconds_of_sound / mix);
    MixerCloseStream(stream);
    MixerFreeSample(sample);

    // 2. Drawing into the back buffer.
    GXOpenDisplay(nullptr, GX_FULLSCREEN);
    main_screen = new Screen;
    Image full, sprite, world;
    const std::vector<uint8_t> full_bytes = Picture(240, 220, PictureAlpha::NONE);
    full.LoadBytes(full_bytes.data(), full_bytes.size());
    const std::vector<uint8_t> sprite_bytes = Picture(32, 32, PictureAlpha::PLANE);
    sprite.LoadBytes(sprite_bytes.data(), sprite_bytes.size());
    // A zero-filled 1024x1024 buffer of 16-bit pixels. The clip limits each draw to a 240x220 view
    // of it.
    world.AttachPixels(new uint16_t[1024 * 1024]());
    world.SetSize(1024, 1024);
    world.SetClip(0, 0, 240, 220);
    const int rounds = 2000;
    struct {
        const char* what;
        Image* image;
        int opacity;
        int per_round;
    } cases[] = {{"paletted 240x220", &full, 100, 1},
                 {"paletted 240x220 at 50% opacity", &full, 50, 1},
                 {"alpha sprite 32x32", &sprite, 100, 50},
                 {"raw terrain view 240x220 of 1024x1024", &world, 100, 1}};
    for (auto& c : cases) {
        // The full picture appears in two cases, so its opacity is set again for the 50% case.
        c.image->SetOpacity(c.opacity);
        start = Clock::now();
        for (int r = 0; r < rounds; ++r) {
            for (int k = 0; k < c.per_round; ++k) {
                // The terrain is shifted by up to 699 and 799 pixels, so the 240x220 view stays
                // inside 1024x1024 (699+240=939, 799+220=1019). The 50 sprites are spread out; k=7
                // lands at (39, 71).
                c.image->SetPosition(c.image == &world ? -(r % 700) : (k * 37) % 220,
                                     c.image == &world ? -(r % 800) : (k * 53) % 300);
                c.image->Draw();
            }
        }
        // Time per single draw: the sprite case divides by 2000*50 = 100000 draws.
        std::printf("draw %s: %.2f us\n", c.what, 1e6 * Seconds(start) / (rounds * c.per_round));
    }

    // 3. Reading compressed library members.
    char pattern[] = "/tmp/runtime-bench-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so pattern holds the created folder's path for every
    // later step.
    if (!mkdtemp(pattern)) return 1;
    PlatformSetProgramFolder(pattern);
    std::vector<LibraryInput> members;
    for (int i = 0; i < 20; ++i) {
        LibraryInput m;
        m.name = "\\m" + std::to_string(i);
        // Each member is an uncompressed 240x220 picture: the header, 4 count bytes and 52800
        // index bytes.
        m.data = Picture(240, 220, PictureAlpha::NONE);
        members.push_back(m);
    }
    std::vector<uint8_t> lib;
    std::string error;
    PackLibrary(members, PACK_ZLIB, PACK_ZLIB, &lib, &error);
    // The packed library is written as main.blb inside the folder just set as the program folder.
    FILE* f = std::fopen((std::string(pattern) + "/main.blb").c_str(), "wb");
    std::fwrite(lib.data(), 1, lib.size(), f);
    std::fclose(f);
    OpenMainLibrary();
    start = Clock::now();
    size_t bytes = 0;
    // 50 rounds over 20 members make 1000 loads; bytes sums the loaded sizes that the MB/s figure
    // uses.
    for (int r = 0; r < 50; ++r)
        for (const LibraryInput& m : members) {
            LoadedFile file = LoadFile(m.name.c_str());
            bytes += file.size;
            FreeFile(file);
        }
    const double read = Seconds(start);
    std::printf("LoadFile of compressed members: %.1f MB/s (%.0f us per 53 KB member)\n", bytes / read / 1e6,
                1e6 * read / (50 * members.size()));
    // The temporary folder is removed through the shell, with its path in single quotes.
    std::system((std::string("rm -rf '") + pattern + "'").c_str());
    return 0;
}
