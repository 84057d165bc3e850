// The demo's missions for the benches that play whole frames: a temporary program folder whose `main` is the
// build's staged data (so saves and the registry land in the temporary folder), the game set up as start-up
// leaves it, and a mission filled with armies. The fill tries the points of a 7-pixel lattice, the player's
// nearest its base and the enemy's nearest its own, in turns, and places a unit wherever the game's own place
// test lets one stand, so the two armies meet between the bases; that is the crowd in which the game spends
// most per entity.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/runtime/screen.h"
#include "game/world/mission/mission_loader.h"
#include "game/world/movement/passability.h"
#include "game/world/rules/enemy_ai_tick.h"
#include "game/world/save/settings.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_index.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/flow_state.h"
#include "game/world/state/game_random.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/view_state.h"
#include "game/world/state/world_grids.h"
#include "game/world/view/entity_update.h"
#include "game/world/view/interface_panel.h"
#include "platform/handheld.h"
#include "platform/platform.h"
#include "tools/tessarin/tessarin_bench/benches.h"

namespace {

std::string temporary_folder;
ScriptQueue bench_queue = {nullptr};

// One side's share of the fill: its base and the types it fields, in turn.
struct Army {
    int base_x, base_y;
    const char* types[5];
    bool enemy;
};
const Army PLAYER_ARMY = {150, 710, {"TROOPER", "TROOPER", "TANK", "TROOPER", "GUNSHIP"}, false};
const Army ENEMY_ARMY = {740, 150, {"ETROOPER", "ETANK", "ETROOPER", "ETROOPER", "EGUNSHIP"}, true};

constexpr int LATTICE = 7;
constexpr int LATTICE_POINTS = 1000 / LATTICE;

struct Spot {
    int x, y, distance;
};

std::vector<Spot> SpotsNearest(const Army& army) {
    std::vector<Spot> spots;
    for (int j = 0; j < LATTICE_POINTS; ++j)
        for (int i = 0; i < LATTICE_POINTS; ++i) {
            const int x = 20 + i * LATTICE, y = 20 + j * LATTICE;
            const int dx = x - army.base_x, dy = y - army.base_y;
            spots.push_back({x, y, dx * dx + dy * dy});
        }
    std::stable_sort(spots.begin(), spots.end(),
                     [](const Spot& a, const Spot& b) { return a.distance < b.distance; });
    return spots;
}

} // namespace

bool OpenDemoData(const std::string& staged) {
    char pattern[] = "/tmp/tessarin-bench-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    temporary_folder = pattern;
    const std::string main = staged + "/main";
    struct stat seen;
    if (stat((main + "/entity/units.txt").c_str(), &seen) != 0 ||
        symlink(main.c_str(), (temporary_folder + "/main").c_str()) != 0) {
        std::fprintf(stderr, "tessarin-bench: no staged demo data in %s (build the data first)\n",
                     staged.c_str());
        CloseDemoData();
        return false;
    }
    PlatformSetProgramFolder(temporary_folder);
    PlatformSetRegistryFile(temporary_folder + "/registry.txt");
    return true;
}

void CloseDemoData() {
    if (temporary_folder.empty()) return;
    const std::string remove = "rm -rf '" + temporary_folder + "'";
    if (std::system(remove.c_str()) != 0)
        std::fprintf(stderr, "tessarin-bench: %s not removed\n", temporary_folder.c_str());
    temporary_folder.clear();
}

bool PrepareDemoGame() {
    PlatformSetTickCount(1000000);
    if (!main_screen) {
        GXOpenDisplay(nullptr, GX_FULLSCREEN);
        main_screen = new Screen;
    }
    flow.script_queue = &bench_queue;
    run.settings = GameSettings{1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0};
    if (!LoadEntityTypes()) return false;
    LoadPanelImages();
    CreateMissionSurfaces();
    return true;
}

bool StartDemoMission(const char* folder, int entities) {
    QueueClear(&bench_queue);
    mission.smoke_counter = 0;
    GameSeedRandom(22);
    if (!LoadMission(folder, MissionRead::WHOLE)) return false;
    // The armies, in turns, wherever a unit may stand (flyers stand among flyers only). The place tests ask
    // the entity index, as in play.
    const IndexScope indexed;
    std::vector<Spot> spots[2] = {SpotsNearest(PLAYER_ARMY), SpotsNearest(ENEMY_ARMY)};
    size_t next[2][2] = {{0, 0}, {0, 0}}; // [side][flying]
    int count = EntityCount();
    int made[2] = {0, 0};
    bool full[2] = {false, false};
    for (int side = 0; count < entities && !(full[0] && full[1]); side ^= 1) {
        if (full[side]) continue;
        const Army& army = side ? ENEMY_ARMY : PLAYER_ARMY;
        const int type = FindEntityType(army.types[made[side] % 5]);
        const EntityType* t = TypeAt(type);
        if (!t) return false;
        size_t& cursor = next[side][t->flying ? 1 : 0];
        bool placed = false;
        while (!placed && cursor < spots[side].size()) {
            const Spot p = spots[side][cursor++];
            if (!IsSpotFree(p.x, p.y, 0, MoverOf(t->flying != 0)) ||
                (!t->flying && !IsClearOfBuildings(p.x, p.y)))
                continue;
            const uint32_t id = army.enemy ? TakeEnemyId() : TakeFriendlyId();
            if (id == 0) break;
            placed = CreateEntity(&mission.entity_list, type, p.x, p.y, id,
                                  army.enemy ? ATTACK_MODE_DEFENDING : ATTACK_MODE_NONE) != nullptr;
        }
        // A side whose ground or air is full fields the other kind only as long as its turn comes up.
        if (placed) {
            ++made[side];
            ++count;
        } else if (next[side][0] >= spots[side].size() && next[side][1] >= spots[side].size()) {
            full[side] = true;
        } else {
            ++made[side];
        }
    }
    run.settings.auto_frameskip = 1;
    flow.game_state = STATE_PLAYING;
    return true;
}

int EntityCount() {
    int n = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next) ++n;
    return n;
}
