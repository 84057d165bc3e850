// Movement keeps every rule of a step in StepEntity's numbered steps, so the order of the tests (arrival,
// free moves, the candidate step, the slides, the stuck counter) reads as one story. Ground plans go through
// pathfinding.cpp; every grid read and write goes through the checked accessors, so an order point or a
// position anywhere in or out of the world is safe.
#include "game/world/movement.h"

#include <cstdlib>
#include <cstring>

#include "game/runtime/helpers.h"
#include "game/world/enemy_ai.h"
#include "game/world/entity.h"
#include "game/world/entity_index.h"
#include "game/world/entity_type.h"
#include "game/world/frame_state.h"
#include "game/world/game_clock.h"
#include "game/world/passability.h"
#include "game/world/pathfinding.h"
#include "game/world/world_grids.h"

namespace {

// Projectiles and fields never unstick or walk out.
bool IsInertType(int type) {
    return IsProjectileType(type) || type == R0MINERAL;
}

bool StepFree(const Entity* e, int x, int y) {
    return IsPathStepFree(x, y, e->id, e->flying != 0);
}

// The move ends where the unit stands: no paths, no waypoint ahead, no destination claimed.
void StopWhereItStands(Entity* e) {
    ClearWaypoints(&e->coarse_path);
    ClearWaypoints(&e->fine_path);
    e->waypoint_x = e->dest_x = e->x;
    e->waypoint_y = e->dest_y = e->y;
    e->stuck_frames = 0;
}

// Step 7 of a blocked step: a frame without movement counts. After 50 of them a player's unit re-plans its
// leg with the fine search and walks it without collision tests (a gatherer every time, any other unit once
// per leg and only toward a waypoint no one stands on or heads for); a unit that may not re-plan stops there,
// so it never waits for ever for a unit that does not move.
void CountBlockedFrame(Entity* e) {
    if (e->x != e->prev_x || e->y != e->prev_y || e->flying) return;
    const uint32_t before = e->stuck_frames++;
    if (before < 50 || !IsPlayerId(e->id)) return;
    if (e->cangather) {
        PlanFinePath(e);
        e->ghost_move = 1;
        e->stuck_frames = 0;
    } else if (e->replanned == 0 && IsPathStepUnclaimed(e->waypoint_x, e->waypoint_y, e->id, false)) {
        PlanFinePath(e);
        e->replanned = 1;
        e->ghost_move = 1;
        e->stuck_frames = 0;
    } else {
        StopWhereItStands(e);
    }
}

// speed * d / len in 64 bits, so a waypoint far outside the world cannot overflow it.
int Scaled(int speed, int d, int len) {
    return static_cast<int>(static_cast<long long>(speed) * d / len);
}

} // namespace

int FacingToward(int x0, int y0, int x1, int y1, Entity* e) {
    const int d = DirectionOf(x1 - x0, y1 - y0);
    if (d != NO_DIRECTION) e->facing = d;
    return e->facing;
}

int FaceWaypoint(Entity* e) {
    return FacingToward(e->x, e->y, e->waypoint_x, e->waypoint_y, e);
}

bool PathBudgetLeft() {
    return TicksSince(frame_start_tick) < static_cast<uint32_t>(FRAME_BUDGET_MS);
}

void OrderGroupMember(GroupOrder* group, Entity* e, int x, int y, int radius) {
    // Past the budget a member neither plans nor shares: a share unsticks the member and copies the plan,
    // and a wave asks that of hundreds of units in one frame. It waits with a deferred order instead.
    if (!PathBudgetLeft()) {
        e->deferred_x = x;
        e->deferred_y = y;
    } else if (group->leader && std::abs(e->x - group->x) < radius && std::abs(e->y - group->y) < radius) {
        SharePath(e, group->leader);
    } else {
        OrderMove(x, y, e);
        *group = {e, e->x, e->y};
    }
}

bool HasArrived(const Entity* e) {
    const int ax = std::abs(e->dest_x - e->x), ay = std::abs(e->dest_y - e->y);
    return (!e->cangather && ax <= 60 && ay <= 60) || (ax <= 30 && ay <= 30);
}

void OrderMove(int x, int y, Entity* e) {
    // 1. Forget the old paths.
    ClearWaypoints(&e->coarse_path);
    ClearWaypoints(&e->fine_path);
    const bool inert = IsInertType(e->type);
    bool walk_out = false;
    int stood_x = 0, stood_y = 0, stood_z = 0, stood_lift = 0;
    if (e->flying) {
        // 2. Flyers go straight; the destination is on the ground under the point.
        if (!inert && !IsSpotFree(e->x, e->y, e->id, true)) UnstickEntity(e);
        e->waypoint_x = x;
        e->waypoint_y = y;
        e->dest_x = x;
        e->dest_y = y - GroundHeight(x, y) / 4 + 64;
    } else {
        // 3. A free goal; a unit standing on a blocked cell walks out to a free spot first.
        FindFreeSpot(&x, &y, e->id);
        if (!inert) {
            if (IsPathStepFree(e->x, e->y, e->id, false) && OccupancyAt(e->x >> 4, e->y >> 4) != CELL_FREE) {
                walk_out = true;
                stood_x = e->x, stood_y = e->y, stood_z = e->z, stood_lift = e->lift;
                UnstickEntity(e);
            } else if (!IsSpotFree(e->x, e->y, e->id, false)) {
                UnstickEntity(e);
            }
        }
        // 4. The coarse plan from the entity's cell to the goal's.
        std::memcpy(path_grid, occupancy_grid, sizeof path_grid);
        PathPoint first;
        const int depth = e->cangather ? COARSE_DEPTH_GATHERER : COARSE_DEPTH;
        if (CoarseSearch({e->x >> 4, e->y >> 4}, {x >> 4, y >> 4}, e, depth, &first)) {
            PushWaypoint(&e->coarse_path, CELL_PIXELS * first.x, CELL_PIXELS * first.y, -1);
            PushWaypoint(&e->coarse_path, e->x, e->y, -1);
            SmoothCoarsePath(e);
            PopWaypoint(&e->coarse_path, &e->waypoint_x, &e->waypoint_y);
            e->dest_x = x;
            e->dest_y = y;
        }
    }
    // 5. Facing the first waypoint (from the free spot, for a unit that walks out).
    FaceWaypoint(e);
    e->deferred_x = -1;
    // 6. The walk-out: from where the unit stood to the free spot, without collision tests.
    if (walk_out) {
        e->ghost_move = 1;
        PushWaypoint(&e->fine_path, e->x, e->y, -1);
        e->x = stood_x, e->y = stood_y, e->z = stood_z, e->lift = stood_lift;
        IndexMoved(e);
    }
}

void StepEntity(Entity* e) {
    const int dx = e->waypoint_x - e->x, dy = e->waypoint_y - e->y;
    // 1.
    if (e->isbuilding && (dx == 0 || dy == 0)) return;
    // 2.
    e->prev_x = e->x;
    e->prev_y = e->y;
    // 3. At the waypoint: the next one, or stop (an enemy builder places its site).
    if (std::abs(dx) <= 4 && std::abs(dy) <= 4) {
        if (e->fine_path) {
            PopWaypoint(&e->fine_path, &e->waypoint_x, &e->waypoint_y);
            FaceWaypoint(e);
            e->stuck_frames = 0;
            return;
        }
        if (e->coarse_path) {
            PopWaypoint(&e->coarse_path, &e->waypoint_x, &e->waypoint_y);
            FaceWaypoint(e);
            e->replanned = 0;
        } else {
            e->waypoint_x = e->x;
            e->waypoint_y = e->y;
            if (e->pending_build != 0) {
                const int type = e->pending_build;
                // The enemy paid when it sent the builder and pays again for the site, never below zero.
                if (PlaceConstructionSite(type, e->dest_x, e->dest_y)) {
                    const EntityType* t = TypeAt(type);
                    const int price = t && t->price > 0 ? t->price : 0;
                    enemy_account.amount = enemy_account.amount > price ? enemy_account.amount - price : 0;
                    e->hit_points = -1;
                } else {
                    e->pending_build = 0; // no site could be made: the order lapses, nothing is paid
                }
            }
        }
        if (e->pending_build == 0 && e->ghost_move == 1) e->ghost_move = 0;
        e->stuck_frames = 0;
        return;
    }
    // 4. Moves without collision tests.
    const int len = WideDistance(dx, dy) + 1;
    const bool free_move = e->id == PROJECTILE_ID || e->ghost_move || (IsEnemyId(e->id) && e->cangather);
    bool move = free_move;
    // 5. The candidate step.
    if (!move) {
        const int s = e->speed == 1 ? 2 : e->speed;
        move = StepFree(e, e->x + Scaled(s, dx, len), e->y + Scaled(s, dy, len));
    }
    if (!move) {
        // 6. Blocked: near the destination no slide is tried, but the frame still counts as blocked (step 7),
        //    so a unit held up there by a standing unit re-plans or stops instead of waiting for ever.
        if (HasArrived(e)) {
            CountBlockedFrame(e);
            return;
        }
        const int speed = e->speed;
        int side = 0; // 1 to 4: a waypoint shift
        if (dy > 0 && dx >= -5 && dx <= 5) {
            side = 1;
        } else if (dy < 0 && dx >= -5 && dx <= 5) {
            side = 2;
        } else if (dx > 0 && dy >= -5 && dy <= 5) {
            side = 3;
        } else if (dx < 0 && dy >= -5 && dy <= 5) {
            side = 4;
        }
        if (side != 0) {
            static const int shift[5][2] = {{0, 0}, {10, 0}, {-10, 0}, {0, 10}, {0, -10}};
            const int sx = shift[side][0], sy = shift[side][1];
            if (StepFree(e, e->x + sx, e->y + sy)) {
                // A gatherer returns to the waypoint it slid away from.
                if (e->cangather && !e->fine_path)
                    PushWaypoint(&e->coarse_path, e->waypoint_x, e->waypoint_y, -1);
                e->waypoint_x += sx;
                e->waypoint_y += sy;
                e->stuck_frames = 0;
            }
        } else if (dy < 0) {
            const int sx = dx >= 0 ? speed : -speed;
            if (StepFree(e, e->x + sx, e->y)) {
                e->x += sx;
                e->stuck_frames = 0;
            } else if (StepFree(e, e->x, e->y - speed)) {
                e->y -= speed;
                e->stuck_frames = 0;
            }
        } else if (dy > 0) {
            const int sx = dx > 0 ? speed : -speed;
            if (StepFree(e, e->x, e->y + speed)) {
                e->y += speed;
                e->stuck_frames = 0;
            } else if (StepFree(e, e->x + sx, e->y)) {
                e->x += sx;
                e->stuck_frames = 0;
            }
        }
        // 7.
        IndexMoved(e);
        FaceWaypoint(e);
        CountBlockedFrame(e);
        return;
    }
    // 8. Move (y before x); a speed-1 unit moves 2 pixels every other frame.
    if (e->speed == 1) {
        e->half_step ^= 1;
        if (e->half_step) {
            e->y += Scaled(2, dy, len);
            e->x += Scaled(2, dx, len);
        } else {
            e->prev_x -= 1;
        }
    } else {
        e->y += Scaled(e->speed, dy, len);
        e->x += Scaled(e->speed, dx, len);
    }
    IndexMoved(e);
    e->stuck_frames = 0;
}

void SharePath(Entity* e, const Entity* other) {
    if (!e->flying && !IsPathStepFree(e->x, e->y, e->id, false)) UnstickEntity(e);
    ClearWaypoints(&e->coarse_path);
    // Copy in the same order: append at the tail.
    Waypoint** tail = &e->coarse_path;
    for (const Waypoint* n = other->coarse_path; n; n = n->next) {
        PushWaypoint(tail, n->x, n->y, n->z);
        if (*tail) tail = &(*tail)->next;
    }
    if (e->coarse_path) {
        PopWaypoint(&e->coarse_path, &e->waypoint_x, &e->waypoint_y);
    } else {
        e->waypoint_x = other->waypoint_x;
        e->waypoint_y = other->waypoint_y;
    }
    e->dest_x = other->dest_x;
    e->dest_y = other->dest_y;
    FaceWaypoint(e);
}
