// The enemy's record is one plain global so that the save file can store it field by field; the rebuild list
// is a heap list owned by the record. A construction site is an entity of the builder type that takes the
// site's type and the building flag, so everything that asks the entity's own flag treats it as a building.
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

Entity* PlaceConstructionSite(int type, int x, int y) {
    const EntityType* building = TypeAt(type);
    const EntityType* builder = TypeAt(mission.enemy_ai.gatherer_type);
    const EntityType* site_type = TypeAt(R0MUTATING);
    if (!building || !builder || !site_type) return nullptr;
    const uint32_t id = TakeEnemyId();
    if (id == 0) return nullptr;
    Entity* site =
        CreateEntity(&mission.entity_list, mission.enemy_ai.gatherer_type, x, y, id, ATTACK_MODE_NONE);
    if (!site) {
        ++mission.next_enemy_id; // the id was not used
        return nullptr;
    }
    // The site's power is that of what it is (it is removed as a site), not of the builder type it was made
    // from.
    mission.enemy_account.power += site_type->powerdrain - builder->powerdrain;
    site->isbuilding = 1;
    site->hit_points = 1;
    site->type = R0MUTATING;
    site->produce_type = type;
    site->max_hit_points = building->resource;
    site->waypoint_x = site->x;
    site->waypoint_y = site->y;
    IndexMoved(site);
    return site;
}
