// The enemy's record is one plain record of the mission state so that the save file can store it field by
// field; the rebuild list is a heap list owned by the record.
#include "game/world/rules/enemy_ai.h"

#include <cstdlib>
#include <new>

#include "game/world/sim/entity.h"
#include "game/world/sim/entity_index.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/game_clock.h"
#include "game/world/state/game_random.h"

namespace {

void ClearRebuildList(EnemyAi* ai) {
    while (RebuildEntry* entry = ai->rebuild_list) {
        ai->rebuild_list = entry->next;
        delete entry;
    }
}

// The rebuild list frees its entries when the program ends.
struct RebuildTeardown {
    ~RebuildTeardown() { ClearRebuildList(&mission.enemy_ai); }
} rebuild_teardown;

} // namespace

void InitEnemyAi(EnemyAi* ai) {
    ResetEnemyAi(ai);
    // Where the start differs from a mission reset.
    ai->wanted_gatherers = 0;
    ai->gatherer_count = 0;
    ai->defend_x = ai->defend_y = 0;
    GameSeedRandom(GameTicks());
}

void ResetEnemyAi(EnemyAi* ai) {
    ClearRebuildList(ai);
    // The record's own start values; the defend point stays as it is (the mission loader clears it).
    const int32_t defend_x = ai->defend_x, defend_y = ai->defend_y;
    *ai = EnemyAi{};
    ai->defend_x = defend_x;
    ai->defend_y = defend_y;
}

void AddRebuildEntry(int type, int x, int y) {
    RebuildEntry* entry =
        new (std::nothrow) RebuildEntry{type, x, y, {0, 0}, 0, mission.enemy_ai.rebuild_list};
    if (entry) mission.enemy_ai.rebuild_list = entry;
}

void ClearDefendPoint() {
    mission.enemy_ai.defend_x = mission.enemy_ai.defend_y = -1;
}
