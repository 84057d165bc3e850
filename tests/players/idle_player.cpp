// The idle player's watch (idle_player.h).
#include "tests/players/idle_player.h"

#include <cstdio>
#include <cstdlib>

#include "game/world/sim/entity.h"
#include "game/world/state/mission_state.h"
#include "tests/players/play_trace.h"
#include "tests/players/world_reading.h"

namespace players {

// The enemy's count is taken from the world at construction; without a COMMAND the base point
// stays at (0,0).
IdlePlayer::IdlePlayer(PlayerHands& hands, const MissionPlan& plan)
    : ScriptedPlayer(hands, plan), enemy_units_at_start_(EnemyUnits()) {
    if (const Entity* base = First(false, "COMMAND")) base_x_ = base->x, base_y_ = base->y;
}

int IdlePlayer::EnemyUnits() const {
    return Count(true, "ETROOPER") + Count(true, "ETANK") + Count(true, "EGUNSHIP");
}

// The three flags only ever turn on; once seen, they stay set for the rest of the game.
void IdlePlayer::Frame() {
    for (const Entity* e = mission.entity_list; e; e = e->next) {
        if (!Theirs(*e)) continue;
        if (e->cangather && (e->harvesting || e->load > 0)) gathered_ = true;
        // Near means within 250 on each axis, a square around the command centre rather than a
        // circle.
        if (e->attack_mode == ATTACK_MODE_ATTACKING && std::abs(e->x - base_x_) < 250 &&
            std::abs(e->y - base_y_) < 250)
            attacked_ = true;
    }
    // Production counts only once the enemy has more troopers, tanks and gunships than at the
    // start, so units bought to replace losses below that number go unnoticed.
    if (EnemyUnits() > enemy_units_at_start_) produced_ = true;
    // After the first attack, a picture of the base is taken whenever the tick count is a multiple
    // of 200.
    if (attacked_ && hands_.ticks_ % 200 == 0) {
        hands_.Look(base_x_, base_y_);
        Shot(std::string("campaign-07-") + plan_.label + "-attacked");
    }
}

std::string IdlePlayer::Summary() const {
    const Entity* command = First(false, "COMMAND");
    char line[200];
    // Hit points of -1 mean no command centre stands.
    std::snprintf(line, sizeof line, "cmd hp %d units %d; enemy troopers %d tanks %d gunships %d%s%s%s",
                  command ? command->hit_points : -1, Count(false, "TROOPER") + Count(false, "TANK"),
                  Count(true, "ETROOPER"), Count(true, "ETANK"), Count(true, "EGUNSHIP"),
                  gathered_ ? ", gathered" : "", produced_ ? ", produced" : "",
                  attacked_ ? ", attacked" : "");
    return line;
}

} // namespace players
