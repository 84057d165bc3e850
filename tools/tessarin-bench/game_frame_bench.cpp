// The second half of tessarin-bench frame: whole game frames (terrain, fog, entity pass, message line,
// panel, enemy AI, events, presenting) on the demo's second mission filled up to 200 entities. The demo data
// comes from the program folder (build/bin, where the build copies it); the panel's pictures, which the demo
// does not ship yet, are stood in for by plain blocks of their sizes in a temporary copy of that folder.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/runtime/picture_format.h"
#include "game/runtime/screen.h"
#include "game/world/entity.h"
#include "game/world/entity_type.h"
#include "game/world/flow_state.h"
#include "game/world/frame_state.h"
#include "game/world/game_frame.h"
#include "game/world/game_random.h"
#include "game/world/interface_panel.h"
#include "game/world/mission_loader.h"
#include "game/world/settings.h"
#include "game/world/world_grids.h"
#include "platform/handheld.h"
#include "platform/platform.h"
#include "tools/tessarin-bench/benches.h"

namespace {

bool ReadHost(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes->insert(bytes->end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

// Writes a device name ("\main\a.bbp") below the folder, making its folders.
bool WriteHost(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = folder;
    for (char c : name) path += c == '\\' ? '/' : c;
    for (size_t slash = folder.size() + 1; (slash = path.find('/', slash)) != std::string::npos; ++slash)
        mkdir(path.substr(0, slash).c_str(), 0755);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A plain picture of `frames` frames of w x h in one colour.
std::vector<uint8_t> Block(int w, int h, uint16_t colour, int frames = 1) {
    PictureHeader header = {};
    header.strip_width = static_cast<uint16_t>(w * frames);
    header.height = static_cast<uint16_t>(h);
    header.frame_count = static_cast<uint8_t>(frames);
    header.loop_first = 1;
    header.loop_last = static_cast<uint8_t>(frames);
    header.palette[1] = colour;
    std::vector<uint8_t> out(PICTURE_HEADER_SIZE);
    WritePictureHeader(header, out.data());
    for (int f = 0; f < frames; ++f) {
        const uint32_t length = static_cast<uint32_t>(w * h);
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(length >> (8 * b)));
        out.insert(out.end(), length, 1);
    }
    return out;
}

int Fail(const std::string& folder, const char* what) {
    std::fprintf(stderr, "frame: %s\n", what);
    const std::string remove = "rm -rf '" + folder + "'";
    if (std::system(remove.c_str()) != 0) std::fprintf(stderr, "frame: %s not removed\n", folder.c_str());
    return 1;
}

} // namespace

int RunWholeGameFrames(int frames) {
    // 1. A folder with the demo data and stand-ins for what it lacks.
    const std::string data = PlatformProgramFolder();
    char pattern[] = "/tmp/tessarin-bench-frame-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string folder = pattern;
    // The demo's main folder as the build made it (types, their pictures and sounds, missions, fog tiles).
    const std::string copy = "cp -r '" + data + "/main' '" + folder + "/'";
    std::vector<uint8_t> probe;
    if (!ReadHost(data + "/main/entity/units.txt", &probe) || std::system(copy.c_str()) != 0) {
        std::fprintf(stderr, "frame: no demo data in %s (build the data files first)\n", data.c_str());
        return Fail(folder, "the demo data is missing");
    }
    struct Stand {
        const char* name;
        int w, h, frames;
    } stands[] = {{"cross", 31, 31, 1},
                  {"background", 240, 100, 1},
                  {"resource", 22, 12, 1},
                  {"panel.build", 80, 52, 1},
                  {"icon.sd", 16, 9, 1},
                  {"icon.cancel", 40, 14, 1},
                  {"power", 22, 12, 1},
                  {"infobox", 116, 80, 1},
                  {"button.group1.active", 18, 11, 1},
                  {"button.group2.active", 17, 11, 1},
                  {"button.group3.active", 17, 11, 1},
                  {"button.group4.active", 17, 11, 1},
                  {"button.group5.active", 17, 11, 1},
                  {"button.groupassign.active", 12, 21, 1},
                  {"button.menu.active", 36, 13, 1},
                  {"button.next", 14, 13, 1},
                  {"button.next.active", 14, 13, 1},
                  {"button.previous", 14, 13, 1},
                  {"button.previous.active", 14, 13, 1},
                  {"minimap.unpowered", 64, 64, 2}};
    for (const Stand& s : stands)
        if (!WriteHost(folder, std::string("\\main\\interface\\") + s.name + ".bbp",
                       Block(s.w, s.h, 0x2945, s.frames)))
            return Fail(folder, "cannot write the stand-in pictures");
    if (!WriteHost(folder, LOADING_BACKGROUND, Block(240, 320, 0))) return Fail(folder, "cannot write");
    PlatformSetProgramFolder(folder);
    PlatformSetTickCount(1000000);

    // 2. The game as start-up leaves it, and the mission.
    if (!main_screen) {
        GXOpenDisplay(nullptr, GX_FULLSCREEN);
        main_screen = new Screen;
    }
    ScriptQueue queue = {nullptr};
    script_queue = &queue;
    GameSeedRandom(22);
    if (!LoadEntityTypes()) return Fail(folder, "the type file is refused");
    LoadPanelImages();
    CreateMissionSurfaces();
    if (!LoadMission("\\main\\missions\\mission2", true)) return Fail(folder, "mission 2 does not load");
    // 3. Up to 200 entities: player troopers at the river camp, enemy troopers and tanks by their base.
    int count = 0;
    for (const Entity* e = entity_list; e; e = e->next) ++count;
    const int trooper = FindEntityType("TROOPER"), tank = FindEntityType("TANK");
    for (int k = 0; count < 200; ++k, ++count) {
        const bool player = k % 2 == 0;
        const int x = player ? 120 + (k / 2 % 10) * 14 : 640 + (k / 2 % 10) * 14;
        const int y = player ? 560 + (k / 20) * 14 : 300 + (k / 20) * 14;
        const uint32_t id = player ? TakeFriendlyId() : TakeEnemyId();
        CreateEntity(&entity_list, player ? trooper : (k % 6 == 1 ? tank : trooper), x, y, id,
                     player ? ATTACK_MODE_NONE : ATTACK_MODE_DEFENDING);
    }
    settings.auto_frameskip = 1;
    game_state = STATE_PLAYING;

    // 4. Frames of 30 ms game time each, timed one by one; the frame rate is held at 30 so every frame is
    //    drawn (the case that costs most).
    std::vector<double> times;
    int played = 0;
    for (; played < frames && game_state == STATE_PLAYING; ++played) {
        PlatformAdvanceClock(30);
        fps = 30;
        const BenchClock::time_point start = BenchClock::now();
        RunGameFrame();
        times.push_back(MicrosecondsSince(start));
    }
    int left = 0;
    for (const Entity* e = entity_list; e; e = e->next) ++left;
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? 0 : times[times.size() / 2];
    const double p95 = times.empty() ? 0 : times[times.size() * 95 / 100];
    std::printf(
        "game frame, demo mission 2 with 200 entities (%d left after %d frames, all drawn): median %.3f ms, "
        "95th percentile %.3f ms, worst %.3f ms\n",
        left, played, median / 1000, p95 / 1000, times.empty() ? 0 : times.back() / 1000);
    const std::string remove = "rm -rf '" + folder + "'";
    return std::system(remove.c_str()) == 0 ? 0 : 1;
}
