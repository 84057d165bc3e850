// tessarin-bench frame [FOLDER]: the cost of one game frame's entity work on a loaded world: the type file
// and its pictures from the build's staged data folder (or FOLDER), hilly terrain, and 50, 200 and 500 mixed
// entities of both sides (fighters in contact, harvesters working fields, buildings producing) around the
// camera. A frame here is what the entity side of the game frame does on a drawn frame: the terrain view, the
// fog demotion and reveal, the entity pass (movement, tasks, combat, drawing), and the fog tiles. Hit points
// are raised so that the mix stays the same while it is measured. Figures are medians of wall-clock times per
// frame. Then whole game frames on a demo mission (game_frame_bench.cpp).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/runtime/screen.h"
#include "game/world/entity.h"
#include "game/world/entity_type.h"
#include "game/world/entity_update.h"
#include "game/world/fog.h"
#include "game/world/frame_state.h"
#include "game/world/game_clock.h"
#include "game/world/game_random.h"
#include "game/world/settings.h"
#include "game/world/unit_tasks.h"
#include "game/world/world_grids.h"
#include "platform/gapi.h"
#include "platform/platform.h"
#include "tools/tessarin-bench/benches.h"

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
            height_map[y][x] = static_cast<uint16_t>(60 + 40 * ((x / 16 + y / 24) % 3) + (x * y) % 7);
    for (int k = 0; k < WORLD_SIZE * WORLD_SIZE; ++k)
        world_image[k] = MakeRgb565(40 + k % 23, 90 + (k / WORLD_SIZE) % 31, 40);
    for (int y = 0; y < TEXEL_CELLS; ++y)
        for (int x = 0; x < TEXEL_CELLS; ++x) {
            shade_map[y][x] = static_cast<uint8_t>((x + y) % 9);
            terrain_row_map[y][x] = static_cast<uint16_t>(y * 2);
        }
    std::memset(occupancy_grid, CELL_FREE, sizeof occupancy_grid);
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
        Entity* e = CreateEntity(&entity_list, type, x, y, id, 0);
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
    for (auto& row : fog_grid)
        for (uint8_t& c : row) c = FOG_VISIBLE;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int RunFrameBench(int argc, char** argv) {
    // The program folder ships the data packed in libraries; the build's staging folder beside it holds the
    // same files loose, which is what the bench reads unless given a folder.
    if (argc > 0) {
        PlatformSetProgramFolder(argv[0]);
    } else {
        const std::string staged = PlatformProgramFolder() + "/../tessarin-data";
        if (std::FILE* f = std::fopen((staged + "/main/entity/units.txt").c_str(), "rb")) {
            std::fclose(f);
            PlatformSetProgramFolder(staged);
        }
    }
    GXOpenDisplay(nullptr, GX_FULLSCREEN);
    main_screen = new Screen;
    settings.smoke = settings.explosions = settings.trajectories = 1;
    settings.effects = 0;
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
    camera_x = camera_y = 200;
    std::printf("frame: entity pass with drawing, fog and terrain view, median of %d frames\n", MEASURED);
    for (int count : {50, 200, 500}) {
        Populate(m, count);
        std::vector<double> update, whole;
        for (int f = 0; f < WARM_UP + MEASURED; ++f) {
            const BenchClock::time_point start = BenchClock::now();
            draw_frame = 1;
            fps = 30;
            world_view.Draw();
            DemoteFog();
            RevealFog();
            frame_start_tick = GameTicks();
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
        for (const Entity* e = entity_list; e; e = e->next) ++alive;
        std::printf("%4d entities (%d after the run): entity pass %.3f ms, frame %.3f ms\n", count, alive,
                    Median(update) / 1000, Median(whole) / 1000);
    }
    ResetEntityStore();
    return RunWholeGameFrames(1800);
}
