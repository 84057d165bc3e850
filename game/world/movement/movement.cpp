// Movement keeps the rules of a step in StepEntity's numbered steps, each a named helper, so the order of the
// tests (arrival, free moves, the candidate step, making way, the slides, the stuck counter) reads as one
// story. Ground plans go through pathfinding.cpp; every grid read and write goes through the checked
// accessors, so an order point or a position anywhere in or out of the world is safe. A group order hands
// each ground member a spot of its own round the goal and ends the member's route on it, so the members
// stand side by side when they arrive.
#include "game/world/movement/movement.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "game/runtime/helpers.h"
#include "game/world/movement/passability.h"
#include "game/world/movement/pathfinding.h"

#include "game/world/sim/entity.h"
#include "game/world/sim/entity_index.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/reconstruct.h"
#include "game/world/state/world_grids.h"

namespace {

// Projectiles and fields never unstick or walk out.
bool IsInertType(int type) {
    return IsProjectileType(type) || type == R0MINERAL;
}

// A ground unit may not step into a building (its cells or its box); one that stands inside one already,
// put there by a mission or a walk without collision tests, steps out freely.
bool EntersBuilding(const Entity* e, int x, int y) {
    return !e->flying && InBuilding(x, y) && !InBuilding(e->x, e->y);
}

bool StepFree(const Entity* e, int x, int y) {
    return IsPathStepFree(x, y, e->id, e->flying != 0) && !EntersBuilding(e, x, y);
}

// speed * d / len in 64 bits, so a waypoint far outside the world cannot overflow it.
int Scaled(int speed, int d, int len) {
    return static_cast<int>(static_cast<long long>(speed) * d / len);
}

bool Within(const Entity* e, const PlannedLeader& last, int radius) {
    return last.leader && std::abs(e->x - last.x) < radius && std::abs(e->y - last.y) < radius;
}

// The move ends where the unit stands: no paths, no waypoint ahead, no destination claimed.
void StopWhereItStands(Entity* e) {
    ClearWaypoints(&e->coarse_path);
    ClearWaypoints(&e->fine_path);
    e->waypoint_x = e->dest_x = e->x;
    e->waypoint_y = e->dest_y = e->y;
    e->stuck_frames = 0;
}

// A fine path round the other units to the current waypoint, walked without collision tests to the
// waypoint itself (the search ends within 10 pixels of it, where another unit may stand).
void ReplanLeg(Entity* e) {
    const int wx = e->waypoint_x, wy = e->waypoint_y;
    PlanFinePath(e);
    if (e->waypoint_x != wx || e->waypoint_y != wy) {
        Waypoint** tail = &e->fine_path;
        while (*tail) tail = &(*tail)->next;
        PushWaypoint(tail, wx, wy, -1);
    }
    e->ghost_move = 1;
    e->stuck_frames = 0;
}

// The re-plan of a unit that is not a gatherer: once per leg, and only toward a waypoint that no other unit
// stands on or heads for (the members of its own order do not count: they head for spots of their own). A
// waypoint that another unit stands on, or inside a building, is passed over for the next one of the route.
bool ReplanOnce(Entity* e) {
    if (e->replanned != 0) return false;
    while (e->coarse_path && (!IsPathStepFree(e->waypoint_x, e->waypoint_y, e->id, false) ||
                              InBuilding(e->waypoint_x, e->waypoint_y)))
        PopWaypoint(&e->coarse_path, &e->waypoint_x, &e->waypoint_y);
    if (!IsPathStepUnclaimed(e->waypoint_x, e->waypoint_y, e->id, false, e->order_group)) return false;
    ReplanLeg(e);
    e->replanned = 1;
    return true;
}

// Step 7 of a blocked step: a frame without movement counts. After 50 of them a player's unit re-plans its
// leg with the fine search and walks it without collision tests (a gatherer every time, any other unit as
// ReplanOnce allows); a unit that may not re-plan stops there, so it never waits for ever for a unit that
// does not move.
void CountBlockedFrame(Entity* e) {
    if (e->x != e->prev_x || e->y != e->prev_y || e->flying) return;
    const uint32_t before = e->stuck_frames++;
    if (before < 50 || !IsPlayerId(e->id)) return;
    if (e->cangather)
        ReplanLeg(e);
    else if (!ReplanOnce(e))
        StopWhereItStands(e);
}

// A unit that stands still of its own accord: no path, no waypoint ahead, no order waiting, not fighting,
// not mining.
bool Idle(const Entity* e) {
    return e->speed > 0 && !e->flying && !e->coarse_path && !e->fine_path && e->waypoint_x == e->x &&
           e->waypoint_y == e->y && e->deferred_x == -1 && e->target_id == 0 &&
           !(e->cangather && e->harvesting);
}

// The mover's way ahead (to its waypoint and on along the next nodes of its route, ROUTE_AHEAD legs in all)
// keeps clear of a unit of half box `half` at (x, y): no point of it lies in that box.
constexpr int ROUTE_AHEAD = 4;

bool ClearOfRoute(const Entity* m, int x, int y, int half) {
    int ax = m->x, ay = m->y, bx = m->waypoint_x, by = m->waypoint_y;
    const Waypoint* next = m->coarse_path;
    for (int leg = 0; leg < ROUTE_AHEAD; ++leg) {
        // Points 4 pixels apart, the leg's start first.
        const int len = WideDistance(bx - ax, by - ay), steps = len > 0 ? len : 1;
        for (int t = 0; t <= len; t += 4) {
            const int qx = ax + Scaled(t, bx - ax, steps), qy = ay + Scaled(t, by - ay, steps);
            if (std::abs(qx - x) <= half && std::abs(qy - y) <= half) return false;
        }
        if (std::abs(bx - x) <= half && std::abs(by - y) <= half) return false;
        if (!next) break;
        ax = bx, ay = by, bx = next->x, by = next->y;
        next = next->next;
    }
    return true;
}

// A unit on its way that comes head on at the mover: toward it, the two headings opposed. Waiting and
// sliding get neither past the other (each slide leads back into the other).
bool ComingHeadOn(const Entity* b, const Entity* mover) {
    const long long bx = b->waypoint_x - b->x, by = b->waypoint_y - b->y;
    const long long mx = mover->waypoint_x - mover->x, my = mover->waypoint_y - mover->y;
    return !b->ghost_move && bx * (mover->x - b->x) + by * (mover->y - b->y) > 0 && bx * mx + by * my < 0;
}

constexpr int MAKE_WAY_EVERY = 16; // blocked frames
constexpr int ASIDE_RINGS = 4;     // 40 pixels

// The idle unit asked to step aside from the mover's way: to the nearest free spot within 40 pixels that
// leaves the way ahead clear, where it stays. False when there is no such spot.
bool StepAside(Entity* b, const Entity* mover) {
    int x = b->x, y = b->y;
    const int half = b->size + 5;
    if (!FindStandingSpot(&x, &y, b->id, ASIDE_RINGS,
                          [&](int px, int py) { return ClearOfRoute(mover, px, py, half); }))
        return false;
    b->waypoint_x = b->dest_x = x;
    b->waypoint_y = b->dest_y = y;
    b->stuck_frames = 0;
    FaceWaypoint(b);
    return true;
}

// Step 6 with a unit of the mover's own side in the way that will not move off by itself: an idle one is
// asked to step aside, unless it belongs to the mover's own order (it stands on its own spot); a player's
// unit walks round one that cannot step aside, one of its own order, and one coming head on. True when the
// blocker or the mover does something about it.
bool MakeWay(Entity* e, int x, int y) {
    // Asked at the first blocked frame and every 16th after (a crowd may hold no spot to step aside to,
    // and looking for one each frame would cost a crowd's every blocked unit a search a frame).
    if (e->flying || e->stuck_frames % MAKE_WAY_EVERY != 0) return false;
    Entity* b = PathStepBlocker(x, y, e->id);
    if (!b || IsEnemyId(b->id) != IsEnemyId(e->id)) return false;
    if (Idle(b)) {
        const bool mate = e->order_group != 0 && b->order_group == e->order_group;
        if (!mate && StepAside(b, e)) return true;
    } else if (!ComingHeadOn(b, e)) {
        return false;
    }
    return IsPlayerId(e->id) && ReplanOnce(e);
}

// Step 3: at the waypoint. The next one, or the end of the move (an enemy builder places its site).
void ReachWaypoint(Entity* e) {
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
                mission.enemy_account.amount =
                    mission.enemy_account.amount > price ? mission.enemy_account.amount - price : 0;
                e->hit_points = -1;
            } else {
                e->pending_build = 0; // no site could be made: the order lapses, nothing is paid
            }
        }
    }
    if (e->pending_build == 0 && e->ghost_move == 1) e->ghost_move = 0;
    e->stuck_frames = 0;
}

// Step 4: moves without collision tests.
bool MovesFreely(const Entity* e) {
    return e->id == PROJECTILE_ID || e->ghost_move || (IsEnemyId(e->id) && e->cangather);
}

// Step 6's slides, the first case that applies: a waypoint shift of 10 pixels across a straight heading,
// a step aside on an oblique one. Any successful slide resets the stuck counter.
void Slide(Entity* e, int dx, int dy) {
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
        // The waypoint never shifts into a building, where the unit could not reach it.
        if (StepFree(e, e->x + sx, e->y + sy) &&
            (e->flying || !InBuilding(e->waypoint_x + sx, e->waypoint_y + sy))) {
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
}

// Steps 6 and 7: the candidate step (x, y) is blocked.
void StepBlocked(Entity* e, int dx, int dy, int x, int y) {
    // 6.1 An idle unit of its own side makes way, or is walked round; the frame still counts as blocked.
    if (MakeWay(e, x, y)) {
        CountBlockedFrame(e);
        return;
    }
    // 6.2 Near the destination no slide is tried, but the frame still counts as blocked (step 7), so a
    //     unit held up there by a standing unit re-plans or stops instead of waiting for ever.
    if (HasArrived(e)) {
        CountBlockedFrame(e);
        return;
    }
    // 6.3 The slides.
    Slide(e, dx, dy);
    // 7.
    IndexMoved(e);
    FaceWaypoint(e);
    CountBlockedFrame(e);
}

// Step 8: the move, y before x; a speed-1 unit moves 2 pixels every other frame.
void Advance(Entity* e, int dx, int dy, int len) {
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

// Step 5 refused by a building alone (no unit in the way): the unit goes along the building's edge instead,
// with a step on one axis toward its waypoint (the longer first) that keeps out; a speed-1 unit takes it on
// every other frame, as it moves. False when neither axis is free.
bool StepAlongEdge(Entity* e, int dx, int dy, int s) {
    const int ax = dx > 0 ? s : dx < 0 ? -s : 0, ay = dy > 0 ? s : dy < 0 ? -s : 0;
    const int tries[2][2] = {{ax, 0}, {0, ay}};
    const int first = std::abs(dx) >= std::abs(dy) ? 0 : 1;
    for (int k = 0; k < 2; ++k) {
        const int* t = tries[(first + k) % 2];
        if ((t[0] == 0 && t[1] == 0) || !StepFree(e, e->x + t[0], e->y + t[1])) continue;
        if (e->speed == 1 && !(e->half_step ^= 1)) {
            e->prev_x -= 1;
        } else {
            e->x += t[0];
            e->y += t[1];
            IndexMoved(e);
        }
        e->stuck_frames = 0;
        return true;
    }
    return false;
}

// OrderMove's steps; true when a flyer was sent or a ground route found.
bool PlanRoute(int x, int y, Entity* e) {
    // 1. Forget the old paths.
    ClearWaypoints(&e->coarse_path);
    ClearWaypoints(&e->fine_path);
    const bool inert = IsInertType(e->type);
    bool walk_out = false, planned = true;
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
        // 4. The coarse plan from the entity's cell to the goal's, charged to the frame's budget.
        std::memcpy(path_grid, terrain.occupancy_grid, sizeof path_grid);
        PathPoint first;
        const int depth = e->cangather ? COARSE_DEPTH_GATHERER : COARSE_DEPTH;
        planned = CoarseSearch({e->x >> 4, e->y >> 4}, {x >> 4, y >> 4}, e, depth, &first);
        mission.path_planning.cells_spent += LastCoarseSearchCells() + PLAN_SETUP_CELLS;
        if (planned) {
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
    return planned;
}

// A group member's route ends on its own spot, the destination: the spot follows the route's last node when
// a straight line over the occupancy cells reaches it (the route ends in the spot's cell, or the spot was
// chosen in sight of the goal).
void EndAtDestination(Entity* e) {
    if (e->flying) return;
    Waypoint** tail = &e->coarse_path;
    int last_x = e->waypoint_x, last_y = e->waypoint_y;
    for (; *tail; tail = &(*tail)->next) last_x = (*tail)->x, last_y = (*tail)->y;
    if ((last_x == e->dest_x && last_y == e->dest_y) ||
        !GridLineClear(terrain.occupancy_grid, last_x, last_y, e->dest_x, e->dest_y))
        return;
    PushWaypoint(tail, e->dest_x, e->dest_y, -1);
}

// A full plan of a group member to its spot; a member with a route becomes the last fully planned one.
void PlanMember(PlannedLeader* last, Entity* e, int x, int y) {
    if (!PlanRoute(x, y, e)) return;
    EndAtDestination(e);
    *last = {e, e->x, e->y};
}

// The leader's plan, with the member's own spot at its end.
void ShareToSpot(Entity* e, const Entity* leader, int x, int y) {
    SharePath(e, leader);
    if (e->flying) return;
    e->dest_x = x;
    e->dest_y = y;
    EndAtDestination(e);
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

void StartPathBudget() {
    mission.path_planning.cells_spent = 0;
}

bool PathBudgetLeft() {
    return mission.path_planning.cells_spent < PATH_BUDGET_CELLS;
}

int PathCellsSpent() {
    return mission.path_planning.cells_spent;
}

void ResetPathPlanning() {
    Reconstruct(mission.path_planning);
}

GroupOrder::GroupOrder(int goal_x, int goal_y)
    : number(++mission.path_planning.last_order), spots(goal_x, goal_y) {}

void OrderGroupMember(GroupOrder* group, Entity* e, int x, int y, int radius) {
    // A new order replaces one that still waits, and may re-plan its first leg (a shared plan's first leg
    // runs to the leader's first node, however far).
    e->order_group = group->number;
    e->deferred_x = -1;
    e->replanned = 0;
    if (!e->flying) group->spots.Next(e, &x, &y);
    if (Within(e, group->last, radius)) {
        ShareToSpot(e, group->last.leader, x, y);
    } else if (PathBudgetLeft()) {
        PlanMember(&group->last, e, x, y);
    } else {
        e->deferred_x = x;
        e->deferred_y = y;
    }
}

void PlanDeferredOrder(PlannedLeader* last, Entity* e, bool oldest) {
    const int x = e->deferred_x, y = e->deferred_y;
    if (!oldest && Within(e, *last, 40) && last->leader->order_group == e->order_group) {
        ShareToSpot(e, last->leader, x, y); // the deferred order stays
    } else if (oldest || PathBudgetLeft()) {
        PlanMember(last, e, x, y);
    }
}

Entity* OldestDeferredOrder() {
    Entity* oldest = nullptr;
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (e->deferred_x != -1 && (!oldest || e->order_group < oldest->order_group)) oldest = e;
    return oldest;
}

bool HasArrived(const Entity* e) {
    const int ax = std::abs(e->dest_x - e->x), ay = std::abs(e->dest_y - e->y);
    return (!e->cangather && ax <= 60 && ay <= 60) || (ax <= 30 && ay <= 30);
}

void OrderMove(int x, int y, Entity* e) {
    PlanRoute(x, y, e);
}

void StepEntity(Entity* e) {
    const int dx = e->waypoint_x - e->x, dy = e->waypoint_y - e->y;
    // 1. A building on an axis of its waypoint stays.
    if (e->isbuilding && (dx == 0 || dy == 0)) return;
    // 2.
    e->prev_x = e->x;
    e->prev_y = e->y;
    // 3. At the waypoint.
    if (std::abs(dx) <= WAYPOINT_REACH && std::abs(dy) <= WAYPOINT_REACH) {
        ReachWaypoint(e);
        return;
    }
    // 4.-5. Free moves, else the candidate step, which must be free of units and outside buildings.
    const int len = WideDistance(dx, dy) + 1;
    if (!MovesFreely(e)) {
        const int s = e->speed == 1 ? 2 : e->speed;
        const int cx = e->x + Scaled(s, dx, len), cy = e->y + Scaled(s, dy, len);
        if (!StepFree(e, cx, cy)) {
            if (IsPathStepFree(cx, cy, e->id, e->flying != 0) && StepAlongEdge(e, dx, dy, s)) return;
            // 6.-7.
            StepBlocked(e, dx, dy, cx, cy);
            return;
        }
    }
    // 8.
    Advance(e, dx, dy, len);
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
