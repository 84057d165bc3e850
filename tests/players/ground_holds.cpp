// The longest ground holds of a game (ground_holds.h).
#include "tests/players/ground_holds.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <unordered_map>

#include "game/world/movement/passability.h"
#include "game/world/movement/pathfinding.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/mission_state.h"

namespace players {

// A unit counts only while alive, able to move, on the ground, not a building, animation, neutral,
// projectile or mineral, and not at rest; its waypoint must lie beyond WAYPOINT_REACH on at least
// one axis, and its single next step must be refused by GroundStepAllowed with no blocker found by
// GroundStepBlocker.
bool GroundHolds::HeldByGround(const Entity& e) {
    if (e.flying || e.isbuilding || e.isanim || e.speed <= 0 || e.hit_points <= 0 || e.id == NEUTRAL_ID ||
        e.id == PROJECTILE_ID || e.type == R0MINERAL || AtRest(&e))
        return false;
    const int dx = e.waypoint_x - e.x, dy = e.waypoint_y - e.y;
    if (std::abs(dx) <= WAYPOINT_REACH && std::abs(dy) <= WAYPOINT_REACH) return false;
    // The step as the movement step takes it: speed pixels toward the waypoint (2 for a speed-1 unit).
    const long long len = WideDistance(dx, dy) + 1, s = e.speed == 1 ? 2 : e.speed;
    const int cx = e.x + static_cast<int>(s * dx / len), cy = e.y + static_cast<int>(s * dy / len);
    return !GroundStepAllowed(e.x, e.y, cx, cy) && !GroundStepBlocker(&e, e.x, e.y, cx, cy);
}

// A hold's count carries over only for a unit held at the last look and standing on the very same
// pixel; one that moved, or was not held then, starts again at 1.
void GroundHolds::Look() {
    std::unordered_map<uint32_t, Hold> now;
    for (const Entity* e = mission.entity_list; e; e = e->next) {
        if (!HeldByGround(*e)) continue;
        Hold hold{e->x, e->y, 1};
        const auto before = holds_.find(e->id);
        if (before != holds_.end() && before->second.x == e->x && before->second.y == e->y)
            hold.frames = before->second.frames + 1;
        now[e->id] = hold;
        Note(*e, hold.frames);
    }
    // Swapping in this frame's map forgets every unit not held now, so a break in the hold resets
    // it.
    holds_.swap(now);
}

void GroundHolds::Note(const Entity& e, int frames) {
    // The index is the side (0 the player's, 1 the enemy's); only a strictly longer hold replaces
    // the record, so of equal holds the first seen is kept.
    Record& worst = longest_[IsEnemyId(e.id)];
    if (frames <= worst.frames) return;
    const EntityType* t = TypeAt(e.type);
    char what[200];
    // The description is cut at 199 characters if longer.
    std::snprintf(what, sizeof what, "%s %u at (%d,%d), waypoint (%d,%d), destination (%d,%d)",
                  t && t->list_name ? t->list_name : "?", e.id, e.x, e.y, e.waypoint_x, e.waypoint_y,
                  e.dest_x, e.dest_y);
    worst = {frames, what};
}

std::string GroundHolds::Report() const {
    std::string line = "ground holds: player " + std::to_string(Longest(false)) + " frames, enemy " +
                       std::to_string(Longest(true)) + " frames";
    // A side's worst unit is added only when its hold passed LONGEST_ALLOWED, so 300 frames
    // exactly is not reported.
    for (const bool enemy : {false, true})
        if (Longest(enemy) > LONGEST_ALLOWED)
            line += "; the " + std::string(enemy ? "enemy's " : "player's ") + Worst(enemy);
    return line;
}

} // namespace players
