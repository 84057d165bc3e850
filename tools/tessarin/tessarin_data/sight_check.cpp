// The sides' types are collected from the plan as the game would field them; a type counts for a side when
// the plan puts it on that side anywhere. Warnings only: the game plays such a mission, the player merely
// loses units to what it cannot see.
#include "tools/tessarin/tessarin_data/sight_check.h"

#include <set>

#include "game/world/rules/fog.h"
#include "game/world/rules/mission_rules.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/world_grids.h"

namespace {

const EntityType* Fighter(int type) {
    const EntityType* t = TypeAt(type);
    return t && t->canattack && !t->cangather && t->range > 0 ? t : nullptr;
}

const char* NameOf(const EntityType* t) {
    return t->list_name ? t->list_name : "?";
}

// The least view range whose sure sight reaches `range` on both axes: k = the cells `range` spans, and the
// least r with 2 k^2 < r^2.
int ViewrangeSeeing(int range) {
    const int64_t k = (range + CELL_PIXELS - 1) / CELL_PIXELS;
    int64_t r = 1;
    while (r * r <= 2 * k * k) ++r;
    return static_cast<int>(CELL_PIXELS * r);
}

} // namespace

void CheckMissionSight(DataFolder& folder, const std::string& data_file, const MissionPlan& plan) {
    // 1. Who fields what.
    std::set<int> player, enemy;
    for (const MissionEntity& e : plan.entities) {
        if (e.side == SIDE_FRIEND) player.insert(e.type);
        if (e.side == SIDE_ENEMY) enemy.insert(e.type);
    }
    for (int item : plan.tech_items) player.insert(item);
    for (const MissionSetting& u : plan.unit_types)
        if (u.set) enemy.insert(u.value);
    for (const MissionEvent& ev : plan.events) {
        const ConditionNode& n = ev.node;
        if (n.action != ACTION_SPAWN) continue;
        if (n.p4 == SPAWN_FRIEND) player.insert(n.p1);
        if (n.p4 == SPAWN_ENEMY) enemy.insert(n.p1);
    }
    // 2. The enemy's longest weapon.
    const EntityType* longest = nullptr;
    for (int type : enemy)
        if (const EntityType* t = Fighter(type))
            if (!longest || t->range > longest->range) longest = t;
    if (!longest) return;
    // 3. Each fighting type of the player's that sees less.
    for (int type : player) {
        const EntityType* t = Fighter(type);
        if (!t) continue;
        const int sight = FogSureSight(t->viewrange);
        if (sight >= longest->range) continue;
        folder.Warn(data_file, 0,
                    std::string("the player's ") + NameOf(t) + " sees " + std::to_string(sight) +
                        " pixels on both axes through the fog (viewrange " + std::to_string(t->viewrange) +
                        "), the enemy's " + NameOf(longest) + " fires from " +
                        std::to_string(longest->range) +
                        " on both axes: it can be shot from the fog (a viewrange of " +
                        std::to_string(ViewrangeSeeing(longest->range)) + " sees that far)");
    }
}
