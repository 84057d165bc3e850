// The tests walk the whole entity list each call: the list is the one place entities live, and the searches
// that call these in loops keep their own prepared copies (pathfinding.cpp). The free-spot scans try the
// same points in the same order as a plain scan would, but end once a ring lies wholly outside the world,
// and the unstick scan never tests a point twice, so a full map costs a bounded scan.
#include "passability.h"

#include <cstdlib>

#include "entity.h"
#include "entity_type.h"
#include "world_grids.h"

namespace {

bool InBox(int x, int y, int cx, int cy, int half) {
    return std::abs(x - cx) <= half && std::abs(y - cy) <= half;
}

bool InWorld(int x, int y) {
    return x > 0 && x < WORLD_SIZE && y > 0 && y < WORLD_SIZE;
}

// The entities a ground mover may not step into: other units on free cells.
bool BlocksGroundStep(const Entity* e, uint32_t id) {
    return e->id != id && !e->flying && !e->isbuilding && !e->isanim && e->id != NEUTRAL_ID &&
           e->id != PROJECTILE_ID && OccupancyAt(e->x >> 4, e->y >> 4) == CELL_FREE;
}

bool BlocksFlyingStep(const Entity* e, uint32_t id) {
    return e->flying && e->id != id && e->id != NEUTRAL_ID && e->id != PROJECTILE_ID;
}

bool StepFree(int x, int y, uint32_t id, bool flying, bool claims) {
    if (id == PROJECTILE_ID) return true;
    for (const Entity* e = entity_list; e; e = e->next) {
        const int half = e->size + 5;
        if (flying) {
            if (BlocksFlyingStep(e, id) && InBox(x, y, e->x, e->y, half)) return false;
            continue;
        }
        if (!BlocksGroundStep(e, id)) continue;
        if (InBox(x, y, e->x, e->y, half)) return false;
        if (claims &&
            (InBox(x, y, e->dest_x, e->dest_y, half) || InBox(x, y, e->leg_goal_x, e->leg_goal_y, half)))
            return false;
    }
    return true;
}

// Rings k = 0 to 100 of 10-pixel spacing around (x, y); in each ring the sides are tried in the order top
// (x + 10j, y - 10k), right (x + 10k, y + 10j), bottom (x + 10j, y + 10k), left (x - 10k, y + 10j), each with
// j from -k to k (ring 0 is the point itself). The first point inside the world that passes `test` becomes
// (x, y); false, with the point unchanged, when none does.
template <class Test> bool ScanRings(int* x, int* y, Test test) {
    const int x0 = *x, y0 = *y;
    for (int k = 0; k <= 100; ++k) {
        const int r = 10 * k;
        // A ring wholly outside the world holds no candidate, nor does any later one.
        if (x0 - r <= 0 && x0 + r >= WORLD_SIZE && y0 - r <= 0 && y0 + r >= WORLD_SIZE) return false;
        for (int side = 0; side < (k == 0 ? 1 : 4); ++side) {
            for (int j = -k; j <= k; ++j) {
                const int cx = side % 2 == 0 ? x0 + 10 * j : side == 1 ? x0 + r : x0 - r;
                const int cy = side % 2 == 1 ? y0 + 10 * j : side == 0 ? y0 - r : y0 + r;
                if (InWorld(cx, cy) && test(cx, cy)) {
                    *x = cx;
                    *y = cy;
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace

bool IsPathStepFree(int x, int y, uint32_t id, bool flying) {
    return StepFree(x, y, id, flying, false);
}

bool IsPathStepUnclaimed(int x, int y, uint32_t id, bool flying) {
    return StepFree(x, y, id, flying, true);
}

bool IsSpotFree(int x, int y, uint32_t id, bool flying) {
    if (id == PROJECTILE_ID) return true;
    if (flying) return IsPathStepFree(x, y, id, true);
    // Terrain first: it is the cheapest test and the result does not depend on the order.
    if (OccupancyAt(x >> 4, y >> 4) != CELL_FREE) return false;
    const int corner_x = x & ~15, corner_y = y & ~15;
    for (const Entity* e = entity_list; e; e = e->next) {
        if (e->flying || e->isanim || e->type == R0MINERAL) continue;
        const int half = e->size + 5;
        if (e->isbuilding) {
            if (e->id != id && InBox(corner_x, corner_y, e->x, e->y, half)) return false;
        } else if (e->id != id && e->id != NEUTRAL_ID && e->id != PROJECTILE_ID &&
                   InBox(x, y, e->x, e->y, half)) {
            return false;
        }
    }
    return true;
}

bool IsClearOfBuildings(int x, int y) {
    for (const Entity* e = entity_list; e; e = e->next)
        if (e->isbuilding && InBox(x, y, e->x, e->y, e->size)) return false;
    return true;
}

bool IsBuildingSpotClear(int x, int y, int half) {
    const int cx = x / CELL_PIXELS, cy = y / CELL_PIXELS;
    for (int by = cy - 1; by <= cy + 1; ++by)
        for (int bx = cx - 1; bx <= cx + 1; ++bx)
            if (OccupancyAt(bx, by) != CELL_FREE) return false;
    for (const Entity* e = entity_list; e; e = e->next) {
        if (e->flying || e->isanim || e->id == PROJECTILE_ID) continue;
        // Squares that touch: a building's box is its size, a unit's or a field's its size + 5.
        if (InBox(x, y, e->x, e->y, half + e->size + (e->isbuilding ? 0 : 5))) return false;
    }
    return true;
}

uint8_t IsBuildingType(int type) {
    const EntityType* t = TypeAt(type);
    return t ? t->isbuilding : 0;
}

void FindFreeSpot(int* x, int* y, uint32_t id) {
    const int x0 = *x, y0 = *y;
    if (IsSpotFree(x0, y0, id, false)) return;
    for (int k = 0; k <= 100; ++k) {
        const int r = 10 * k;
        // A ring wholly outside the world holds no candidate, nor does any later one.
        if (x0 - r <= 0 && x0 + r >= WORLD_SIZE && y0 - r <= 0 && y0 + r >= WORLD_SIZE) return;
        for (int side = 0; side < 4; ++side) {
            for (int j = -k; j <= k; ++j) {
                // Sides in order: top (x0 + 10j, y0 - r), right (x0 + r, y0 + 10j), bottom (x0 + 10j, y0 +
                // r), left (x0 - r, y0 + 10j).
                const int cx = side % 2 == 0 ? x0 + 10 * j : side == 1 ? x0 + r : x0 - r;
                const int cy = side % 2 == 1 ? y0 + 10 * j : side == 0 ? y0 - r : y0 + r;
                if (InWorld(cx, cy) && IsSpotFree(cx, cy, id, false)) {
                    *x = cx;
                    *y = cy;
                    return;
                }
            }
        }
    }
}

bool FindBuildingSpot(int* x, int* y, int half) {
    return ScanRings(x, y, [half](int cx, int cy) { return IsBuildingSpotClear(cx, cy, half); });
}

void UnstickEntity(Entity* e) {
    if (e->isbuilding) return;
    const bool flying = e->flying != 0;
    // Square m holds the points of square m - 6, which all failed already, so past the first square (which
    // includes the entity's own position) only the border is new; the border is tried in the square's
    // row-major order, which keeps the first hit of a full scan.
    for (int m = 6; m <= 4200; m += 6) {
        if (e->x - m <= 0 && e->x + m >= WORLD_SIZE && e->y - m <= 0 && e->y + m >= WORLD_SIZE) return;
        for (int dy = -m; dy <= m; dy += 6) {
            const bool whole_row = m == 6 || dy == -m || dy == m;
            for (int dx = -m; dx <= m; dx += whole_row ? 6 : 2 * m) {
                const int px = e->x + dx, py = e->y + dy;
                if (InWorld(px, py) && IsSpotFree(px, py, e->id, flying) && IsClearOfBuildings(px, py)) {
                    e->x = px;
                    e->y = py;
                    return;
                }
            }
        }
    }
}
