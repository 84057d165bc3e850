// tessarin-bench frame [--entities N[,N...]] [--frames M] [FOLDER] and tessarin-bench wave [--entities N]
// [--waves W] [FOLDER]. The frame bench first times one game frame's entity work on a loaded world: the
// type file and its pictures from the build's staged data folder (or FOLDER), hilly terrain, and 50, 200 and
// 500 mixed entities of both sides (fighters in contact, harvesters working fields, buildings producing)
// around the camera. A frame here is what the entity side of the game frame does on a drawn frame: the
// terrain view, the fog demotion and reveal, the entity pass (movement, tasks, combat, drawing), and the fog
// tiles. Hit points are raised so that the mix stays the same while it is measured. Then whole game frames
// on demo mission 2 filled to each size, one line per size (game_frame_bench.cpp). Figures are medians of
// wall-clock times per frame.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/runtime/screen.h"
#include "game/world/rules/fog.h"
#include "game/world/rules/unit_tasks.h"
#include "game/world/save/settings.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/game_clock.h"
#include "game/world/state/game_random.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/entity_update.h"
#include "platform/graphics/gapi.h"
#include "platform/platform.h"
#include "tools/tessarin/tessarin_bench/benches.h"

namespace {

constexpr int WARM_UP = 30;
constexpr int MEASURED = 200;

int Type(const char* name) {
    const int t = FindEntityType(name);
    if (t < 0) std::fprintf(stderr, "tessarin-bench: the type file lists no %s\n", name);
    return t;
}

void Terrain() {
    for (int y = 0; y < HEIGHT_CELLS; ++y)
        for (int x = 0; x < HEIGHT_CELLS; ++x)
            terrain.height_map[y][x] = static_cast<uint16_t>(60 + 40 * ((x / 16 + y / 24) % 3) + (x * y) % 7);
    for (int k = 0; k < WORLD_SIZE * WORLD_SIZE; ++k)
        terrain.world_image[k] = MakeRgb565(40 + k % 23, 90 + (k / WORLD_SIZE) % 31, 40);
    for (int y = 0; y < TEXEL_CELLS; ++y)
        for (int x = 0; x < TEXEL_CELLS; ++x) {
            terrain.shade_map[y][x] = static_cast<uint8_t>((x + y) % 9);
            terrain.terrain_row_map[y][x] = static_cast<uint16_t>(y * 2);
        }
    std::memset(terrain.occupancy_grid, CELL_FREE, sizeof terrain.occupancy_grid);
}

struct Mix {
    int fighters[4];
    int harvester, refinery, factory, field;
};

// `count` entities in a 480x440 area around the camera: two armies facing each other, harvesters between
// their refineries and fields, and factories with full queues.
void Populate(const Mix& m, int count) {
    ResetEntityStore();
    GameSeedRandom(7);
    const int cx = 300, cy = 300;
    int made = 0;
    auto add = [&](int type, int x, int y, bool enemy) -> Entity* {
        if (type < 0) return nullptr;
        const uint32_t id = enemy ? TakeEnemyId() : TakeFriendlyId();
        Entity* e = CreateEntity(&mission.entity_list, type, x, y, id, 0);
        if (e) {
            e->hit_points = e->max_hit_points = 1000000;
            ++made;
        }
        return e;
    };
    for (int side = 0; side < 2 && made < count; ++side) {
        Entity* r = add(m.refinery, cx + (side ? 400 : 0), cy + 200, side);
        Entity* f = add(m.factory, cx + (side ? 400 : 0), cy + 40, side);
        if (f && f->production)
            for (int k = 0; k < PRODUCTION_SLOTS; ++k) EnqueueProduction(f->production, m.fighters[0], 0);
        (void)r;
    }
    for (int k = 0; k < 6 && made < count; ++k) {
        Entity* field = add(m.field, cx + 120 + 40 * k, cy + 360, false);
        if (field) field->id = 0;
    }
    int k = 0;
    while (made < count) {
        const bool enemy = k % 2;
        const int row = k / 2;
        if (k % 10 == 9) {
            Entity* h = add(m.harvester, cx + 100 + (row % 8) * 30, cy + 300, enemy);
            if (h) NearestFreeField(h), h->load = -1;
        } else {
            const int type = m.fighters[(row / 3) % 4];
            Entity* e =
                add(type, cx + (enemy ? 260 : 60) + (row % 12) * 14, cy - 100 + (row / 12) * 14, enemy);
            if (e) e->dest_x = e->x + (enemy ? -200 : 200);
        }
        ++k;
    }
    // Everything in sight: the fog reveal still runs over every entity.
    for (auto& row : mission.fog_grid)
        for (uint8_t& c : row) c = FOG_VISIBLE;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

std::string StagedFolder(const char* given) {
    if (given) return given;
    return PlatformProgramFolder() + "/../tessarin-data";
}

namespace {

// "200,1000,1900" -> sizes; false on anything else.
bool ReadSizes(const char* text, std::vector<int>* sizes) {
    std::string s = text;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(',', start);
        if (end == std::string::npos) end = s.size();
        const int n = std::atoi(s.substr(start, end - start).c_str());
        if (n <= 0) return false;
        sizes->push_back(n);
        start = end + 1;
    }
    return !sizes->empty();
}

struct Options {
    std::vector<int> sizes;
    int count = 0; // --frames or --waves
    const char* folder = nullptr;
};

bool ReadOptions(int argc, char** argv, const char* count_flag, Options* o) {
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--entities") && i + 1 < argc) {
            if (!ReadSizes(argv[++i], &o->sizes)) return false;
        } else if (!std::strcmp(argv[i], count_flag) && i + 1 < argc) {
            o->count = std::atoi(argv[++i]);
            if (o->count <= 0) return false;
        } else if (argv[i][0] != '-' && !o->folder) {
            o->folder = argv[i];
        } else {
            return false;
        }
    }
    return true;
}

// The entity side of a drawn frame on hand-made worlds of 50, 200 and 500 entities.
int RunEntityPasses(const std::string& staged) {
    PlatformSetProgramFolder(staged);
    GXOpenDisplay(nullptr, GX_FULLSCREEN);
    main_screen = new Screen;
    run.settings.smoke = run.settings.explosions = run.settings.trajectories = 1;
    run.settings.effects = 0;
    CreateMissionSurfaces();
    if (!LoadEntityTypes()) return 1;
    Mix m = {{Type("TROOPER"), Type("TANK"), Type("GUNSHIP"), Type("TROOPER")},
             Type("HARVESTER"),
             Type("COMMAND"),
             Type("FACTORY"),
             R0MINERAL};
    for (int t : m.fighters)
        if (t < 0) return 1;
    Terrain();
    world_view.SetPosition(-200, -200);
    view.camera_x = view.camera_y = 200;
    std::printf("frame: entity pass with drawing, fog and terrain view, median of %d frames\n", MEASURED);
    for (int count : {50, 200, 500}) {
        Populate(m, count);
        std::vector<double> update, whole;
        for (int f = 0; f < WARM_UP + MEASURED; ++f) {
            const BenchClock::time_point start = BenchClock::now();
            view.draw_frame = 1;
            view.fps = 30;
            world_view.Draw();
            DemoteFog();
            RevealFog();
            view.frame_start_tick = GameTicks();
            const BenchClock::time_point pass = BenchClock::now();
            UpdateEntities();
            const double pass_us = MicrosecondsSince(pass);
            DrawFog();
            if (f >= WARM_UP) {
                update.push_back(pass_us);
                whole.push_back(MicrosecondsSince(start));
            }
        }
        int alive = 0;
        for (const Entity* e = mission.entity_list; e; e = e->next) ++alive;
        std::printf("%4d entities (%d after the run): entity pass %.3f ms, frame %.3f ms\n", count, alive,
                    Median(update) / 1000, Median(whole) / 1000);
    }
    ResetEntityStore();
    FreeEntityTypes();
    return 0;
}

} // namespace

int RunFrameBench(int argc, char** argv) {
    Options o;
    if (!ReadOptions(argc, argv, "--frames", &o)) {
        std::fprintf(stderr, "usage: tessarin-bench frame [--entities N[,N...]] [--frames M] [FOLDER]\n");
        return 2;
    }
    if (o.sizes.empty()) o.sizes = {200, 1000, 1900};
    const std::string staged = StagedFolder(o.folder);
    const int passes = RunEntityPasses(staged);
    if (passes != 0) return passes;
    return RunWholeGameFrames(o.sizes, o.count > 0 ? o.count : 300, staged);
}

int RunWaveBench(int argc, char** argv) {
    Options o;
    if (!ReadOptions(argc, argv, "--waves", &o) || o.sizes.size() > 1) {
        std::fprintf(stderr, "usage: tessarin-bench wave [--entities N] [--waves W] [FOLDER]\n");
        return 2;
    }
    return RunWaveFrames(o.sizes.empty() ? 1000 : o.sizes[0], o.count > 0 ? o.count : 11,
                         StagedFolder(o.folder));
}
