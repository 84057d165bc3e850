// The world as a scripted player reads it (world_reading.h).
#include "tests/players/world_reading.h"

#include <algorithm>
#include <cstdlib>

#include "game/world/rules/fog.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/mission_state.h"
#include "game/world/state/world_grids.h"

namespace players {

int Type(const char* name) {
    return FindEntityType(name);
}

// Zero hit points counts as dead even while the entity is still on the list; neutral and
// projectile ids, and animations, are never alive.
bool Alive(const Entity& e) {
    return e.hit_points > 0 && e.id != NEUTRAL_ID && e.id != PROJECTILE_ID && !e.isanim;
}

bool Mine(const Entity& e) {
    return Alive(e) && IsPlayerId(e.id);
}

bool Theirs(const Entity& e) {
    return Alive(e) && IsEnemyId(e.id);
}

int Count(bool enemy, const char* type_name) {
    const int type = Type(type_name);
    int n = 0;
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->type == type && (enemy ? Theirs(*e) : Mine(*e))) ++n;
    return n;
}

Entity* First(bool enemy, const char* type_name) {
    const int type = Type(type_name);
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (e->type == type && (enemy ? Theirs(*e) : Mine(*e))) return e;
    return nullptr;
}

// Any side's entity matches, as long as its hit points are above zero.
Entity* ById(uint32_t id) {
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (e->id == id && e->hit_points > 0) return e;
    return nullptr;
}

// Squared, so callers compare it against a squared radius: within 32 units means at most 1024.
long Distance2(int ax, int ay, int bx, int by) {
    const long dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

// Turrets (buildings) and harvesters (gatherers) are left out of the army.
bool Soldier(const Entity& e) {
    return Mine(e) && e.canattack && !e.isbuilding && !e.cangather;
}

bool Fighter(const Entity& e) {
    return Theirs(e) && e.canattack && !e.isbuilding;
}

bool Seen(const Entity& e) {
    // Fog is kept per 16-unit cell and read at the ground point under the entity: x=40, y=70, z=6
    // reads cell (2, 4).
    const uint8_t c = FogAt(e.x / 16, (e.y - e.z) / 16);
    const bool radar = mission.player_account.has_radar && mission.player_account.power > 0;
    return c == FOG_VISIBLE || (c == FOG_EXPLORED && (radar || e.isbuilding)) || mission.radar_always_on;
}

int QueuedItems(const Entity& e) {
    int n = 0;
    if (e.production)
        for (const ProductionSlot& s : e.production->slots) n += s.type != -1;
    return n;
}

int Queued(const Entity& e, int type) {
    int n = 0;
    if (e.production)
        for (const ProductionSlot& s : e.production->slots) n += s.type == type;
    return n;
}

bool NearestOpenCell(int x, int y, int* open_x, int* open_y) {
    // Ring r is the border of the square r cells out, so the first free cell found is at the least
    // ring distance, ties going to the upper row, then the left.
    for (int ring = 0; ring < GRID_CELLS; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                const int cx = x / 16 + dx, cy = y / 16 + dy;
                // Cells inside the ring were tried by earlier rings.
                if (std::max(std::abs(dx), std::abs(dy)) != ring || OccupancyAt(cx, cy) != CELL_FREE)
                    continue;
                *open_x = cx * 16 + 8, *open_y = cy * 16 + 8;
                return true;
            }
    return false;
}

} // namespace players
