// A scripted player's plan of a mission (mission_plan.h).
#include "tests/players/mission_plan.h"

#include "game/world/sim/entity.h"
#include "game/world/state/mission_state.h"
#include "tests/players/world_reading.h"

namespace players {

void PrintTo(const MissionPlan& plan, std::ostream* out) {
    *out << plan.label;
}

// Without an ECOMMAND the enemy's first building in the entity list stands in. For example, home
// (100,100) and enemy (700,400) give (300,200) before the nearest open cell is looked for.
void RallyPointOf(MissionPlan* plan) {
    const Entity* home = First(false, "COMMAND");
    const Entity* enemy = First(true, "ECOMMAND");
    for (const Entity* e = mission.entity_list; e && home && !enemy; e = e->next)
        if (Theirs(*e) && e->isbuilding) enemy = e;
    if (!home || !enemy) return;
    NearestOpenCell(home->x + (enemy->x - home->x) / 3, home->y + (enemy->y - home->y) / 3, &plan->staging_x,
                    &plan->staging_y);
}

} // namespace players
