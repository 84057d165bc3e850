// The benches' world: types filled by hand with the sizes of the demo's units (10 pixels wide) and buildings
// (32), so the benches measure the game's code and not the loading of data files.
#include <cstring>

#include "game/world/rules/enemy_ai.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_sprite.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/world_grids.h"
#include "tools/tessarin/tessarin_bench/benches.h"

namespace {

EntityType bench_types[BENCH_BUILDING + 1];
EntitySprite unit_sprite, building_sprite;

} // namespace

void SetUpBenchWorld() {
    static bool filled = false;
    if (!filled) {
        filled = true;
        for (int i = 0; i <= BENCH_BUILDING; ++i) {
            EntityType& t = bench_types[i];
            t.index = i;
            t.level = 1;
            t.remains = t.particle = t.dieentity = -1;
            t.layerpos = LAYER_MIDDLE;
            entity_types[i] = &t;
        }
        unit_sprite.frame_width = 10;
        building_sprite.frame_width = 32;
        bench_types[BENCH_UNIT].speed = 2;
        bench_types[BENCH_UNIT].resource = 100;
        bench_types[BENCH_UNIT].sprite = &unit_sprite;
        bench_types[BENCH_GATHERER] = bench_types[BENCH_UNIT];
        bench_types[BENCH_GATHERER].index = BENCH_GATHERER;
        bench_types[BENCH_GATHERER].cangather = 1;
        bench_types[BENCH_BUILDING].isbuilding = 1;
        bench_types[BENCH_BUILDING].resource = 500;
        bench_types[BENCH_BUILDING].sprite = &building_sprite;
    }
    ResetEntityStore();
    ResetEnemyAi(&mission.enemy_ai);
    std::memset(terrain.height_map, 0, sizeof terrain.height_map);
    std::memset(terrain.occupancy_grid, CELL_FREE, sizeof terrain.occupancy_grid);
}
