// A scripted player's plan of a mission (mission_plan.h).
#include "tests/players/mission_plan.h"

#include <algorithm>
#include <cstdlib>

#include "game/world/sim/entity.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/world_grids.h"
#include "tests/players/world_reading.h"

namespace players {

void PrintTo(const MissionPlan& plan, std::ostream* out) {
    *out << plan.label;
}

void RallyPointOf(MissionPlan* plan) {
    const Entity* home = First(false, "COMMAND");
    const Entity* enemy = First(true, "ECOMMAND");
    for (const Entity* e = mission.entity_list; e && home && !enemy; e = e->next)
        if (Theirs(*e) && e->isbuilding) enemy = e;
    if (!home || !enemy) return;
    const int x = home->x + (enemy->x - home->x) / 3, y = home->y + (enemy->y - home->y) / 3;
    for (int ring = 0; ring < GRID_CELLS; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                const int cx = x / 16 + dx, cy = y / 16 + dy;
                if (std::max(std::abs(dx), std::abs(dy)) != ring || OccupancyAt(cx, cy) != CELL_FREE)
                    continue;
                plan->staging_x = cx * 16 + 8, plan->staging_y = cy * 16 + 8;
                return;
            }
}

} // namespace players
