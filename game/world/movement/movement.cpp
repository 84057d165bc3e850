// Movement keeps the rules of a step in StepEntity's numbered steps, each a named helper, so the order of the
// tests (arrival, free moves, the candidate step, making way, the slides, the stuck counter) reads as one
// story. Ground plans go through pathfinding.cpp; every grid read and write goes through the checked
// accessors, so an order point or a position anywhere in or out of the world is safe. A group order hands
// each ground member a spot of its own round the goal and ends the member's route on it, so the members
// stand side by side when they arrive. Units are solid bodies: every step a ground unit takes, however it is
// moving, stays on free ground and out of buildings, and only a leg that breaks a jam (ghost_move) passes
// through other units.
#include "game/world/movement/movement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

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

// Movers that pass through other units: projectiles, a unit walking a leg that breaks a jam (ghost_move)
// and the enemy's gatherers.
bool PassesUnits(const Entity* e) {
    return e->id == PROJECTILE_ID || e->ghost_move || (IsEnemyId(e->id) && e->cangather);
}

// A ground unit never steps onto rock or water or into a building (its cells or its box), however it moves;
// one that stands there already, put there by a mission or by a building that came, steps out freely.
// Projectiles and flyers go over everything.
bool GroundFree(const Entity* e, int x, int y) {
    return e->flying || e->id == PROJECTILE_ID || GroundStepAllowed(e->x, e->y, x, y);
}

// Two units whose headings are opposed.
bool HeadingsOpposed(const Entity* a, const Entity* b) {
    const long long ax = a->waypoint_x - a->x, ay = a->waypoint_y - a->y;
    const long long bx = b->waypoint_x - b->x, by = b->waypoint_y - b->y;
    return ax * bx + ay * by < 0;
}

// A unit that walks round the mover through units, coming the other way, does not hold the mover up when it
// is not slow (it is past in a moment; waiting for it would keep both side by side for as long as its way
// round takes).
bool GoesPast(const Entity* o, const Entity* mover) {
    return o->ghost_move && o->speed > 1 && HeadingsOpposed(o, mover);
}

// The other units allow the step: a flyer among flyers, a ground unit off every other unit's box (or off the
// one it stands on), a mover that passes units anywhere.
bool UnitsFree(const Entity* e, int x, int y) {
    if (PassesUnits(e)) return true;
    if (e->flying) return IsPathStepFree(x, y, e->id, Mover::FLYING);
    return GroundStepClearOfUnits(e, e->x, e->y, x, y, [e](const Entity* o) { return GoesPast(o, e); });
}

// The unit that holds up the ground step of `e` to (x, y) as UnitsFree tests it (by the larger box of the
// two: a trooper holds up a tank's step that lands outside its own, smaller box); null when none does.
Entity* UnitInTheWay(const Entity* e, int x, int y) {
    return GroundStepBlocker(e, e->x, e->y, x, y, [e](const Entity* o) { return GoesPast(o, e); });
}

bool StepFree(const Entity* e, int x, int y) {
    return GroundFree(e, x, y) && UnitsFree(e, x, y);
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

bool PlanRoute(int x, int y, Entity* e);

// The whole way to the destination planned again from where the unit stands.
void PlanAfresh(Entity* e) {
    e->ghost_move = 0;
    e->stuck_frames = 0;
    PlanRoute(e->dest_x, e->dest_y, e);
}

// The bits of `replanned`: the leg was planned again through the units in the way, or round the rock,
// water or building in the way, or a re-plan through units was refused once (the unit waits once more before
// it stops), or a leg through units was planned again round a unit that came to stand in its way, or asked
// one to step aside, or waited behind units in its way as long as it waits at all; or (STOOD_ASIDE) the unit
// stands aside from its own spot (its destination still) for another's way. All clear when the next coarse
// waypoint is popped or a new route is planned.
constexpr uint8_t REPLANNED_THROUGH_UNITS = 1, REPLANNED_ROUND_WALLS = 2, REPLAN_REFUSED = 4,
                  REPLANNED_ROUND_STANDING = 8, ASKED_ASIDE = 16, WAITED_OUT = 32, STOOD_ASIDE = 64;
// A leg through units ends on a free spot within this many rings of its waypoint when another unit stands
// on the waypoint.
constexpr int LEG_END_RINGS = 3;

// Moves the waypoint of a ground leg through units to the nearest free spot within LEG_END_RINGS when
// another unit stands on it; true when it moved.
bool EndLegBesideATakenWaypoint(Entity* e) {
    int wx = e->waypoint_x, wy = e->waypoint_y;
    if (e->flying || IsPathStepFree(wx, wy, e->id, Mover::GROUND) ||
        !FindStandingSpot(&wx, &wy, e->id, LEG_END_RINGS, [](int, int) { return true; }))
        return false;
    e->waypoint_x = wx;
    e->waypoint_y = wy;
    return true;
}

// A fine path to the current waypoint, round the other units and off rock, water and buildings, to the
// waypoint itself (the search ends within 10 pixels of it). A leg that breaks a jam (`through_units`) is
// walked through units, on free ground still, and ends on a free spot: beside the waypoint when another
// unit stands on it. False when the search found no way (the leg runs straight to the waypoint).
enum class LegUnits { ROUND, THROUGH };
bool ReplanLeg(Entity* e, LegUnits units) {
    const bool through_units = units == LegUnits::THROUGH;
    // On a planned leg already: the new one runs to that leg's end (its last point), not to its next turn.
    for (const Waypoint* n = e->fine_path; n; n = n->next) e->waypoint_x = n->x, e->waypoint_y = n->y;
    if (through_units) EndLegBesideATakenWaypoint(e);
    const int wx = e->waypoint_x, wy = e->waypoint_y;
    bool found = PlanFinePath(e);
    // A leg through units that finds no way round the units as they stand (a crowd) looks for one round
    // rock, water and buildings alone: it passes the units, and a straight leg would run into the rock.
    if (!found && through_units && !e->flying) found = PlanFinePath(e, FINE_ROUND_GROUND);
    // A gatherer (on its long ways to and from the refinery), or a leg through units, with no way found and
    // rock, water or a building between the unit and its waypoint (it slid or walked round units off its
    // route): the whole way is planned again from where it stands.
    if (!found && (e->cangather || through_units) && !e->flying && !LineOnFreeGround(e->x, e->y, wx, wy)) {
        PlanAfresh(e);
        return false;
    }
    if (e->waypoint_x != wx || e->waypoint_y != wy) {
        Waypoint** tail = &e->fine_path;
        while (*tail) tail = &(*tail)->next;
        PushWaypoint(tail, wx, wy, -1);
    }
    if (through_units) e->ghost_move = 1;
    e->stuck_frames = 0;
    return found;
}

// The re-plan of a unit that is not a gatherer: once per leg, and, at the route's end, only toward a waypoint
// that no other unit stands on or heads for (the members of its own order do not count: they head for spots
// of their own). A waypoint that another unit stands on, or off free ground, is passed over for the next one
// of the route where the way to that one runs on free ground.
// With Waiting::ONCE, the first refusal of a leg lets the unit wait as long again (units passing by its
// waypoint are gone by then); a destination still taken after that (another unit stopped on it) gives way
// to the nearest free spot beside it that no one heads for, within SPOT_BESIDE_RINGS, and the leg runs
// there, so the unit ends beside its spot instead of where it was held up. True when the unit re-planned or
// waits on.
constexpr int SPOT_BESIDE_RINGS = 4;

enum class Waiting { NONE, ONCE };
bool ReplanOnce(Entity* e, Waiting waiting) {
    if (e->replanned & REPLANNED_THROUGH_UNITS) return false;
    // (Only where the straight way to the next node runs on free ground: the route turned there round a
    // wall or a river.)
    while (e->coarse_path &&
           (!IsPathStepFree(e->waypoint_x, e->waypoint_y, e->id, Mover::GROUND) ||
            !OnFreeGround(e->waypoint_x, e->waypoint_y)) &&
           LineOnFreeGround(e->x, e->y, e->coarse_path->x, e->coarse_path->y))
        PopWaypoint(&e->coarse_path, &e->waypoint_x, &e->waypoint_y);
    // The claims count at the route's end, where the unit will stand; a corner of the route that others
    // stand on is walked past (the leg ends on a free spot beside it).
    if (!e->coarse_path &&
        !IsPathStepUnclaimed(e->waypoint_x, e->waypoint_y, e->id, Mover::GROUND, e->order_group)) {
        if (waiting == Waiting::ONCE && !(e->replanned & REPLAN_REFUSED)) {
            e->replanned |= REPLAN_REFUSED;
            e->stuck_frames = 0;
            return true;
        }
        int x = e->waypoint_x, y = e->waypoint_y;
        const bool at_destination = x == e->dest_x && y == e->dest_y;
        if (e->flying || !at_destination || !FindUnclaimedSpot(&x, &y, e, SPOT_BESIDE_RINGS)) return false;
        e->waypoint_x = e->dest_x = x;
        e->waypoint_y = e->dest_y = y;
    }
    ReplanLeg(e, LegUnits::THROUGH);
    e->replanned |= REPLANNED_THROUGH_UNITS;
    return true;
}

// A step refused by rock, water or a building alone with no edge to go along: the leg is planned again round
// them (and round the units as they stand) at once, once per leg, and walked with every test. True when the
// search found a way (the unit heads somewhere new).
bool ReplanRoundWalls(Entity* e) {
    if (e->flying || (e->replanned & REPLANNED_ROUND_WALLS) || e->fine_path) return false;
    e->replanned |= REPLANNED_ROUND_WALLS;
    return ReplanLeg(e, LegUnits::ROUND);
}

// Step 7 of a blocked step: a frame without movement counts. After REPLAN_AFTER_FRAMES of them a player's
// unit re-plans its leg with the fine search and walks it through the units in the way (a gatherer every
// time, any other unit as ReplanOnce allows); a unit that may not re-plan stops there, so it never waits for
// ever for a unit that does not move. An enemy's unit held up by units has ways of its own (MakeWay,
// WalkThroughAJam); one held by the ground alone (`by_unit` false: rock, water or a building, no unit in
// its way) re-plans its leg as a player's gatherer does, a fine leg round the ground or else its whole way
// from where it stands, each time it has been held that long, while the frame's planning budget lasts (at
// a later frame otherwise), so that no unit of the enemy's stands at a wall until its next order.
void CountBlockedFrame(Entity* e, bool by_unit) {
    if (e->x != e->prev_x || e->y != e->prev_y || e->flying) return;
    const uint32_t before = e->stuck_frames++;
    if (before < REPLAN_AFTER_FRAMES) return;
    if (IsEnemyId(e->id)) {
        if (!by_unit && PathBudgetLeft()) ReplanLeg(e, LegUnits::THROUGH);
        return;
    }
    if (!IsPlayerId(e->id)) return;
    if (e->cangather)
        ReplanLeg(e, LegUnits::THROUGH);
    else if (!ReplanOnce(e, Waiting::ONCE))
        StopWhereItStands(e);
}

// A unit that stands still of its own accord: no path, no waypoint ahead, no order waiting, not fighting,
// not mining.
bool Idle(const Entity* e) {
    return e->speed > 0 && !e->flying && AtRest(e) && e->deferred_x == -1 && e->target_id == 0 &&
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

// The straight walk from where `b` stands to (x, y), in steps of at most 4 pixels, is free of the other
// units as its steps are tested (a step off a unit it stands on is free).
bool WalkClearOfUnits(const Entity* b, int x, int y) {
    const LineWalk line(b->x, b->y, x, y);
    int px = b->x, py = b->y;
    for (int k = 1; k <= line.steps; ++k) {
        const int qx = line.X(k), qy = line.Y(k);
        if (!GroundStepClearOfUnits(b, px, py, qx, qy)) return false;
        px = qx, py = qy;
    }
    return true;
}

constexpr int MAKE_WAY_EVERY = 16; // blocked frames
constexpr int ASIDE_RINGS = 4;     // 40 pixels

// The idle unit asked to step aside from the mover's way: to the nearest free spot within 40 pixels that
// leaves the way ahead clear. Its destination stays its own spot, where it goes back once that is clear
// (GoBackToOwnSpot). False when there is no such spot.
bool StepAside(Entity* b, const Entity* mover) {
    int x = b->x, y = b->y;
    const int half = b->size + 5;
    if (!FindStandingSpot(&x, &y, b->id, ASIDE_RINGS, [&](int px, int py) {
            return ClearOfRoute(mover, px, py, half) && LineOnFreeGround(b->x, b->y, px, py) &&
                   WalkClearOfUnits(b, px, py);
        }))
        return false;
    b->waypoint_x = x;
    b->waypoint_y = y;
    b->replanned = STOOD_ASIDE; // a new leg
    b->stuck_frames = 0;
    FaceWaypoint(b);
    return true;
}

// Step 6 with a unit of the mover's own side in the way that will not move off by itself: an idle one is
// asked to step aside, unless it belongs to the mover's own order (it stands on its own spot); a player's
// unit walks round one that cannot step aside, one of its own order, one at rest at its work (mining,
// firing) and one coming head on. An enemy's mover takes for the unit in the way the one its step test
// found (by the larger box of the two), so that a smaller unit holding up a larger one is asked aside too:
// an enemy's unit never plans its leg again and has no other way past it. A player's mover looks only at a
// unit that stands where it steps (in that unit's own box); past one that only its own larger box meets it
// slides, or walks round once it has been held up long enough (step 7), but one of its own order idle on its
// spot it walks round at once (near its destination it does not slide, and would stand waiting on it).
// True when the blocker or the mover does something about it.
bool MakeWay(Entity* e, int x, int y) {
    // Asked at the first blocked frame and every 16th after (a crowd may hold no spot to step aside to,
    // and looking for one each frame would cost a crowd's every blocked unit a search a frame).
    if (e->flying || PassesUnits(e) || e->stuck_frames % MAKE_WAY_EVERY != 0) return false;
    Entity* b = IsEnemyId(e->id) ? UnitInTheWay(e, x, y) : PathStepBlocker(x, y, e->id);
    if (!b && IsPlayerId(e->id)) {
        Entity* mate = UnitInTheWay(e, x, y);
        if (mate && IsPlayerId(mate->id) && e->order_group != 0 && mate->order_group == e->order_group &&
            Idle(mate))
            return ReplanOnce(e, Waiting::NONE);
    }
    if (!b || IsEnemyId(b->id) != IsEnemyId(e->id)) return false;
    if (Idle(b)) {
        const bool mate = e->order_group != 0 && b->order_group == e->order_group;
        if (!mate && StepAside(b, e)) return true;
    } else if (!AtRest(b) && !ComingHeadOn(b, e)) {
        return false;
    }
    return IsPlayerId(e->id) && ReplanOnce(e, Waiting::NONE);
}

// An enemy's ground unit held up by a unit of its side, without moving, for ENEMY_JAM_FRAMES on end: the
// units in its way wait for one another round a point they all head for, or one at rest in its way has no
// room to step aside to, and an enemy's unit never plans its way again. It walks on to its waypoint through
// the units in its way (a leg through units, on free ground, as a player's unit breaks a jam), so that a jam
// of the enemy's clears by itself; at the end of its way, when another unit stands on its destination, it
// makes for a free spot beside it. Units on their way past a point of their route that others crowd wait far
// less than that: they move now and then.
constexpr uint32_t ENEMY_JAM_FRAMES = 4 * REPLAN_AFTER_FRAMES;

bool WalkThroughAJam(Entity* e, int x, int y) {
    if (!IsEnemyId(e->id) || e->flying || e->stuck_frames < ENEMY_JAM_FRAMES) return false;
    const Entity* b = UnitInTheWay(e, x, y);
    if (!b || !IsEnemyId(b->id)) return false;
    if (!e->coarse_path && !e->fine_path && EndLegBesideATakenWaypoint(e)) {
        e->dest_x = e->waypoint_x;
        e->dest_y = e->waypoint_y;
    }
    e->ghost_move = 1;
    e->stuck_frames = 0;
    return true;
}

// A player's ground unit at rest on another unit at rest (a leg through units that ended there, a unit put
// there): of the two, the one that is not the player's stays, else the one with the smaller id, and the
// other steps to the nearest free spot that no one heads for (a harvester to one within its field's reach
// when there is one). A unit at rest that another walks through steps off it the same way, and back to its
// destination afterwards. In a crowd that leaves no such spot within STEP_OFF_RINGS with a way there clear of
// the others, the unit at rest walks to the nearest free spot within STEP_OFF_CROWD_RINGS through the units
// between (a leg through units, on free ground), unless the other walks through it (it is past in a moment):
// a unit held up that it stands on may be held by others for long, and the two would stand on one another.
constexpr int STEP_OFF_RINGS = 4, STEP_OFF_CROWD_RINGS = 10;

void StepOffOthers(Entity* e) {
    if (e->id == NEUTRAL_ID || !IsPlayerId(e->id) || e->flying || e->isbuilding || e->speed <= 0) return;
    const Entity* b = UnitOnTopOf(e);
    if (!b) return;
    // One walking through it on a leg through units: it makes room where there is any, so the two part
    // sooner. One on its way that it holds up (b has not moved since it was held up): it makes room too.
    const bool passing = b->ghost_move && !AtRest(b);
    const bool held_up = !AtRest(b) && b->stuck_frames > 0 && b->x == b->prev_x && b->y == b->prev_y;
    if (!passing && !held_up && (!AtRest(b) || (IsPlayerId(b->id) && b->id > e->id))) return;
    int x = e->x, y = e->y;
    auto reaches_field = [e](int px, int py) {
        return std::abs(px - e->harvest_x) <= e->range - WAYPOINT_REACH &&
               std::abs(py - e->harvest_y) <= e->range - WAYPOINT_REACH;
    };
    auto walkable = [e](int px, int py) {
        return LineOnFreeGround(e->x, e->y, px, py) && WalkClearOfUnits(e, px, py);
    };
    auto on_free_ground = [e](int px, int py) { return LineOnFreeGround(e->x, e->y, px, py); };
    const bool mining = e->cangather && e->harvesting && e->harvest_x != -1;
    bool through_units = false;
    if (!(mining &&
          FindUnclaimedSpot(&x, &y, e, STEP_OFF_RINGS,
                            [&](int px, int py) { return reaches_field(px, py) && walkable(px, py); })) &&
        !FindUnclaimedSpot(&x, &y, e, STEP_OFF_RINGS, walkable)) {
        if (passing || !FindUnclaimedSpot(&x, &y, e, STEP_OFF_CROWD_RINGS, on_free_ground)) return;
        through_units = true;
    }
    e->waypoint_x = x;
    e->waypoint_y = y;
    if (through_units) e->ghost_move = 1;
    if (passing || held_up) {
        // Back to its destination once the other is through.
        PushWaypoint(&e->coarse_path, e->dest_x, e->dest_y, -1);
    } else {
        e->dest_x = x;
        e->dest_y = y;
    }
    FaceWaypoint(e);
}

// The ground unit of the player's `e` stands on the one unit that holds up its step to (x, y), a unit of the
// player's that stands still (at rest, or held up itself).
bool PassesStandingUnit(const Entity* e, int x, int y) {
    if (e->flying || e->id == NEUTRAL_ID || !IsPlayerId(e->id)) return false;
    const Entity* b = UnitOnTopOf(e);
    if (!b || !IsPlayerId(b->id)) return false;
    const bool held_up = b->stuck_frames > 0 && b->x == b->prev_x && b->y == b->prev_y;
    if (!AtRest(b) && !held_up) return false;
    // Without b, the step would be free.
    return GroundStepClearOfUnits(e, e->x, e->y, x, y, [b](const Entity* o) { return o == b; });
}

// Step 3 within reach of the waypoint, for a ground unit: when the straight line from where it stands to the
// next point of its route crosses rock, water or a building (the leg was planned from the waypoint, and from
// a few pixels off it cuts the corner it turns round), it steps onto the waypoint first, as far as its speed
// and the way allow. True when it stepped.
bool StepOntoCorner(Entity* e, int dx, int dy) {
    if (e->flying || e->id == PROJECTILE_ID || (dx == 0 && dy == 0)) return false;
    const Waypoint* next = e->fine_path ? e->fine_path : e->coarse_path;
    if (!next || LineOnFreeGround(e->x, e->y, next->x, next->y)) return false;
    const int s = e->speed == 1 ? 2 : e->speed;
    const int sx = dx > 0 ? std::min(s, dx) : -std::min(s, -dx),
              sy = dy > 0 ? std::min(s, dy) : -std::min(s, -dy);
    if (s <= 0 || !StepFree(e, e->x + sx, e->y + sy)) return false;
    e->x += sx;
    e->y += sy;
    IndexMoved(e);
    e->stuck_frames = 0;
    return true;
}

// A ground unit of the side of `e` other than `e` on its way (moving or held up) within `r` pixels of
// (x, y) on both axes.
bool MoverNear(const Entity* e, int x, int y, int r) {
    auto on_its_way = [&](const Entity* o) {
        return o != e && o->id != NEUTRAL_ID && o->id != PROJECTILE_ID && !o->isbuilding && !o->flying &&
               o->speed > 0 && o->hit_points > 0 && IsEnemyId(o->id) == IsEnemyId(e->id) &&
               IsPlayerId(o->id) == IsPlayerId(e->id) && !AtRest(o) && std::abs(o->x - x) <= r &&
               std::abs(o->y - y) <= r;
    };
    if (IndexArmed()) return IndexVisit(SIDED_UNITS, x - r, y - r, x + r, y + r, on_its_way);
    for (const Entity* o = mission.entity_list; o; o = o->next)
        if (on_its_way(o)) return true;
    return false;
}

// A unit at rest that stood aside for another's way walks back to its own spot (its destination) once the
// spot is clear of every other unit (by the larger box of two), no one else heads for it, the straight way
// there runs on free ground and no unit of its side is on its way near it or the spot: the movers it made
// way for are past or at rest by then, and it does not step back into one's way.
constexpr int BACK_CLEAR = 2 * ASIDE_RINGS * 10; // pixels
void GoBackToOwnSpot(Entity* e) {
    if (!(e->replanned & STOOD_ASIDE) || !AtRest(e)) return;
    if (e->x == e->dest_x && e->y == e->dest_y) {
        e->replanned &= ~STOOD_ASIDE;
        return;
    }
    if (!GroundStepClearOfUnits(e, e->dest_x, e->dest_y, e->dest_x, e->dest_y) ||
        !IsPathStepUnclaimed(e->dest_x, e->dest_y, e->id, Mover::GROUND, e->order_group) ||
        !LineOnFreeGround(e->x, e->y, e->dest_x, e->dest_y) || MoverNear(e, e->x, e->y, BACK_CLEAR) ||
        MoverNear(e, e->dest_x, e->dest_y, BACK_CLEAR))
        return;
    e->replanned = 0; // a new leg
    e->waypoint_x = e->dest_x;
    e->waypoint_y = e->dest_y;
    FaceWaypoint(e);
}

// Step 3: at the waypoint. The next one, or the end of the move (an enemy builder places its site; a unit
// that stands on another steps off it).
void ReachWaypoint(Entity* e) {
    if (e->fine_path) {
        PopWaypoint(&e->fine_path, &e->waypoint_x, &e->waypoint_y);
        FaceWaypoint(e);
        e->stuck_frames = 0;
        return;
    }
    // A leg through units ends here (an enemy builder walks through units to its site all the way).
    const bool through_units = e->pending_build == 0 && e->ghost_move == 1;
    if (through_units) e->ghost_move = 0;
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
        } else {
            // A leg through units that ended beside its destination (another stood on it) goes on to the
            // destination as a unit that stood aside does.
            if (through_units && !e->cangather && HasArrived(e)) e->replanned |= STOOD_ASIDE;
            StepOffOthers(e);
            GoBackToOwnSpot(e);
        }
    }
    e->stuck_frames = 0;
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
        // The waypoint never shifts off free ground, where the unit could not reach it.
        if (StepFree(e, e->x + sx, e->y + sy) &&
            (e->flying || OnFreeGround(e->waypoint_x + sx, e->waypoint_y + sy))) {
            // A gatherer returns to the waypoint it slid away from, and any unit to its destination.
            if (!e->fine_path && (e->cangather || (!e->coarse_path && !e->flying)))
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

// Steps 6 and 7: the candidate step (x, y) is blocked, by a unit or by the ground.
void StepBlocked(Entity* e, int dx, int dy, int x, int y, bool by_unit) {
    // 6.0 An enemy's unit held up for long by its own walks on through them.
    if (by_unit && WalkThroughAJam(e, x, y)) return;
    // 6.1 An idle unit of its own side makes way, or is walked round; the frame still counts as blocked.
    if (by_unit && MakeWay(e, x, y)) {
        CountBlockedFrame(e, by_unit);
        return;
    }
    // 6.2 Held up by a unit near the destination no slide is tried, but the frame still counts as blocked
    //     (step 7), so a unit held up there by a standing unit re-plans or stops instead of waiting for
    //     ever. Rock or a building in the way is no arrival: the unit slides along it.
    if (by_unit && HasArrived(e)) {
        CountBlockedFrame(e, by_unit);
        return;
    }
    // 6.3 The slides.
    Slide(e, dx, dy);
    // 7.
    IndexMoved(e);
    FaceWaypoint(e);
    CountBlockedFrame(e, by_unit);
}

// Step 8: the move, y before x; a speed-1 unit moves 2 pixels every other frame, but every frame while it
// goes through a unit of the player's (on a leg through units, or past one that stands still), so that the
// two part within a second.
void Advance(Entity* e, int dx, int dy, int len) {
    if (e->speed == 1) {
        e->half_step ^= 1;
        const Entity* under =
            IsPlayerId(e->id) && e->id != NEUTRAL_ID && !e->flying ? UnitOnTopOf(e) : nullptr;
        if (e->half_step || (under && IsPlayerId(under->id))) {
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

// Step 5 refused by the ground alone (rock, water or a building; no unit in the way): the unit goes along its
// edge instead, with a step on one axis toward its waypoint (the longer first) that keeps out; a speed-1 unit
// takes it on every other frame, as it moves. With `clear_of_units` the step must keep off every other unit
// too (a leg through units goes round a unit where it can). Where the ground refuses both whole steps, the
// unit stands within a step of blocked ground on both axes: in a corner, or beside the point where two
// blocked cells meet corner to corner (a diagonal leg of the fine search passes between them there, between
// the blocks of two buildings side by side, say), where its step along the leg and its slides, each as long
// as its speed, land in one of the two cells. It then takes a shorter step on one axis, down to a pixel, so
// that it comes up to that point and its next step along the leg passes it. Standing on the point itself with
// a leg that does not run diagonally there (its step rounds to one axis), it lands in one of the two cells
// with every step on one axis down to a pixel: it then steps a pixel on both axes toward its waypoint, into
// the free cell beyond the point. (Round units it takes whole steps only.) False when no such step is free.
enum class EdgeUnits { IGNORED, CLEAR };
bool StepAlongEdge(Entity* e, int dx, int dy, int s, EdgeUnits units = EdgeUnits::IGNORED) {
    const bool clear_of_units = units == EdgeUnits::CLEAR;
    // No step past the waypoint's line on its axis: a step over it and one back would take turns for ever.
    const int reach[2] = {std::min(s, std::abs(dx)), std::min(s, std::abs(dy))};
    const int sign[2] = {dx > 0 ? 1 : -1, dy > 0 ? 1 : -1};
    const int first = std::abs(dx) >= std::abs(dy) ? 0 : 1;
    auto step_to = [e](int x, int y) {
        if (e->speed == 1 && !(e->half_step ^= 1)) {
            e->prev_x -= 1;
        } else {
            e->x = x;
            e->y = y;
            IndexMoved(e);
        }
        e->stuck_frames = 0;
        return true;
    };
    // The whole step on either axis first, then each shorter length on either axis.
    const int lengths = clear_of_units ? 1 : s;
    for (int shorter = 0; shorter < lengths; ++shorter) {
        for (int k = 0; k < 2; ++k) {
            const int axis = (first + k) % 2, n = reach[axis] - shorter;
            if (n <= 0) continue;
            const int x = e->x + (axis == 0 ? sign[0] * n : 0), y = e->y + (axis == 1 ? sign[1] * n : 0);
            if (!StepFree(e, x, y) || (clear_of_units && !GroundStepClearOfUnits(e, e->x, e->y, x, y)))
                continue;
            return step_to(x, y);
        }
    }
    if (clear_of_units || dx == 0 || dy == 0 || !StepFree(e, e->x + sign[0], e->y + sign[1])) return false;
    return step_to(e->x + sign[0], e->y + sign[1]);
}

// A player's leg through units (ghost_move) meets a unit in its way. It goes round where a step on one axis
// keeps off every unit; behind a unit that moves on it waits; for a unit of the player's at rest in its way
// it plans the leg again round it (once a leg), or asks it to step aside (once a leg: one that is back in
// the way, its room used up, is gone through); it goes through a unit only where none of this helps
// (a crowd that holds no room). True when the step is dealt with and the mover does not go through this
// frame. A frame of waiting counts on the mover's stuck counter, so that two that wait for each other go on
// through at the next frame; and a mover that has waited REPLAN_AFTER_FRAMES on end (behind units that
// keep moving in its way without leaving it: one that steps aside from it and back again and again) waits
// no more on this leg.
bool MeetUnitOnLeg(Entity* e, int dx, int dy, int s, int cx, int cy) {
    if (StepAlongEdge(e, dx, dy, s, EdgeUnits::CLEAR)) return true;
    Entity* b = PathStepBlocker(cx, cy, e->id);
    if (!b) return false;
    const bool moving = b->x != b->prev_x || b->y != b->prev_y;
    // It moves on, or is on its way (aside, say) and not held up: wait.
    const bool wait = (moving && !ComingHeadOn(b, e)) ||
                      (IsPlayerId(b->id) && !AtRest(b) && !b->flying && b->stuck_frames == 0);
    if (wait && !(e->replanned & WAITED_OUT)) {
        if (++e->stuck_frames >= REPLAN_AFTER_FRAMES) e->replanned |= WAITED_OUT;
        return true;
    }
    if (!IsPlayerId(b->id) || !AtRest(b) || b->speed <= 0 || b->flying) return false;
    if (!(e->replanned & REPLANNED_ROUND_STANDING)) {
        e->replanned |= REPLANNED_ROUND_STANDING;
        ReplanLeg(e, LegUnits::THROUGH);
        return true;
    }
    if (e->replanned & ASKED_ASIDE) return false;
    e->replanned |= ASKED_ASIDE;
    return StepAside(b, e);
}

// A ground route ends on the destination itself (a group member's own spot, the free spot of a goal), not on
// the corner of its cell: the destination takes the last node's place when a straight line over the
// occupancy cells reaches it from the node before, else it follows the last node when a line reaches it from
// there (the route ends in the destination's cell, or the spot was chosen in sight of the goal).
void EndAtDestination(Entity* e) {
    if (e->flying) return;
    Waypoint* last = nullptr;
    int before_x = e->x, before_y = e->y, last_x = e->waypoint_x, last_y = e->waypoint_y;
    for (Waypoint* n = e->coarse_path; n; n = n->next) {
        before_x = last_x, before_y = last_y;
        last = n, last_x = n->x, last_y = n->y;
    }
    if (last_x == e->dest_x && last_y == e->dest_y) return;
    if (last && GridLineClear(terrain.occupancy_grid, before_x, before_y, e->dest_x, e->dest_y)) {
        last->x = e->dest_x;
        last->y = e->dest_y;
    } else if (GridLineClear(terrain.occupancy_grid, last_x, last_y, e->dest_x, e->dest_y)) {
        Waypoint** tail = last ? &last->next : &e->coarse_path;
        PushWaypoint(tail, e->dest_x, e->dest_y, -1);
    }
}

// A pocket: a few free cells that rock, water and buildings shut in on every side (a building that came by
// the bank, a map's stray free cell in a river). No route leaves it, so a unit standing in one would stay
// there whatever it is ordered.
constexpr int POCKET_CELLS = 8;
// The rings of 10 pixels searched for ground outside the pocket.
constexpr int POCKET_EXIT_RINGS = 8;

// Whether the free cells reached from (cx, cy) by the coarse search's eight steps are a pocket that does not
// hold the goal cell (gx, gy); `cells` gets them.
bool InPocket(int cx, int cy, int gx, int gy, std::vector<std::pair<int, int>>* cells) {
    cells->assign(1, {cx, cy});
    for (size_t k = 0; k < cells->size(); ++k) {
        const auto [x, y] = (*cells)[k];
        if (x == gx && y == gy) return false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const std::pair<int, int> n{x + dx, y + dy};
                if (OccupancyAt(n.first, n.second) != CELL_FREE ||
                    std::find(cells->begin(), cells->end(), n) != cells->end())
                    continue;
                if (static_cast<int>(cells->size()) == POCKET_CELLS) return false;
                cells->push_back(n);
            }
    }
    return true;
}

// A ground unit in a pocket is put on the nearest free spot outside it (over the water or rock between, as
// UnstickEntity puts a unit that stands where it may not), so that its route can start.
void LeavePocket(Entity* e, int goal_x, int goal_y) {
    std::vector<std::pair<int, int>> pocket;
    if (!InPocket(e->x >> 4, e->y >> 4, goal_x >> 4, goal_y >> 4, &pocket)) return;
    int x = e->x, y = e->y;
    const auto outside = [&pocket](int px, int py) {
        return std::find(pocket.begin(), pocket.end(), std::make_pair(px >> 4, py >> 4)) == pocket.end();
    };
    if (!FindStandingSpot(&x, &y, e->id, POCKET_EXIT_RINGS, outside)) return;
    e->x = x;
    e->y = y;
    IndexMoved(e);
}

// OrderMove's steps; true when a flyer was sent or a ground route found.
bool PlanRoute(int x, int y, Entity* e) {
    // 1. Forget the old paths (and the spot it stood aside from).
    ClearWaypoints(&e->coarse_path);
    ClearWaypoints(&e->fine_path);
    e->replanned &= ~STOOD_ASIDE;
    const bool inert = IsInertType(e->type);
    bool walk_out = false, planned = true;
    int stood_x = 0, stood_y = 0, stood_z = 0, stood_lift = 0;
    if (e->flying) {
        // 2. Flyers go straight; the destination is on the ground under the point.
        if (!inert && !IsSpotFree(e->x, e->y, e->id, Mover::FLYING)) UnstickEntity(e);
        e->waypoint_x = x;
        e->waypoint_y = y;
        e->dest_x = x;
        e->dest_y = y - GroundHeight(x, y) / 4 + 64;
    } else {
        // 3. A free goal; a unit standing on a blocked cell walks out to a free spot first, one shut in a
        //    pocket of free cells is put outside it.
        FindFreeSpot(&x, &y, e->id);
        if (!inert) {
            if (IsPathStepFree(e->x, e->y, e->id, Mover::GROUND) &&
                OccupancyAt(e->x >> 4, e->y >> 4) != CELL_FREE) {
                walk_out = true;
                stood_x = e->x, stood_y = e->y, stood_z = e->z, stood_lift = e->lift;
                UnstickEntity(e);
            } else if (!IsSpotFree(e->x, e->y, e->id, Mover::GROUND)) {
                UnstickEntity(e);
            }
            LeavePocket(e, x, y);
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
            EndAtDestination(e);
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

// A full plan of a group member to its spot; a member with a route becomes the last fully planned one.
void PlanMember(PlannedLeader* last, Entity* e, int x, int y) {
    if (!PlanRoute(x, y, e)) return;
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
    : number(++mission.path_planning.last_order), spots(goal_x, goal_y, number) {}

void GroupOrder::Enlist(Entity* e) const {
    e->order_group = number;
}

void OrderGroupMember(GroupOrder* group, Entity* e, int x, int y, int radius) {
    // A new order replaces one that still waits, and may re-plan its first leg (a shared plan's first leg
    // runs to the leader's first node, however far).
    e->order_group = group->number;
    e->deferred_x = -1;
    e->replanned = 0;
    // A gatherer sent to mine a field takes a spot within its reach; every other ground member one round
    // the goal.
    const bool to_field = e->cangather && e->harvesting && e->harvest_x == x && e->harvest_y == y;
    if (to_field)
        HarvestSpot(e, &x, &y);
    else if (!e->flying)
        group->spots.Next(e, &x, &y);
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

Entity* OldestDeferredOrder(OrderSide side) {
    const bool enemy = side == OrderSide::ENEMY;
    Entity* oldest = nullptr;
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (e->deferred_x != -1 && IsEnemyId(e->id) == enemy &&
            (!oldest || e->order_group < oldest->order_group))
            oldest = e;
    return oldest;
}

bool HasArrived(const Entity* e) {
    const int ax = std::abs(e->dest_x - e->x), ay = std::abs(e->dest_y - e->y);
    // A gatherer on its way to mine has arrived only where it mines: within its reach of the field.
    if (e->cangather && e->harvesting && e->harvest_x != -1 &&
        (std::abs(e->harvest_x - e->x) > e->range || std::abs(e->harvest_y - e->y) > e->range))
        return false;
    return (!e->cangather && ax <= 60 && ay <= 60) || (ax <= 30 && ay <= 30);
}

bool OrderMove(int x, int y, Entity* e) {
    return PlanRoute(x, y, e);
}

void StepEntity(Entity* e) {
    const int dx = e->waypoint_x - e->x, dy = e->waypoint_y - e->y;
    // 1. A building on an axis of its waypoint stays.
    if (e->isbuilding && (dx == 0 || dy == 0)) return;
    // 2.
    e->prev_x = e->x;
    e->prev_y = e->y;
    // 3. At the waypoint (a ground unit whose next leg would cut a corner from here first steps onto it).
    if (std::abs(dx) <= WAYPOINT_REACH && std::abs(dy) <= WAYPOINT_REACH) {
        if (!StepOntoCorner(e, dx, dy)) ReachWaypoint(e);
        return;
    }
    // 4.-5. A projectile flies freely; every other mover's candidate step must be on free ground and,
    //       unless the mover passes through units, free of them.
    const int len = WideDistance(dx, dy) + 1;
    if (e->id != PROJECTILE_ID) {
        const int s = e->speed == 1 ? 2 : e->speed;
        const int cx = e->x + Scaled(s, dx, len), cy = e->y + Scaled(s, dy, len);
        if (!StepFree(e, cx, cy)) {
            // Refused by the ground alone: along its edge, or a leg planned round it.
            const bool by_unit = !UnitsFree(e, cx, cy);
            if (!by_unit && (StepAlongEdge(e, dx, dy, s) || ReplanRoundWalls(e))) return;
            // A ground unit of the player's that already stands on the unit of the player's that holds it up,
            // one that stands still, goes on through it: the two part soonest so.
            if (!(by_unit && GroundFree(e, cx, cy) && PassesStandingUnit(e, cx, cy))) {
                // 6.-7.
                StepBlocked(e, dx, dy, cx, cy, by_unit);
                return;
            }
        }
        // A player's leg through units that meets one.
        if (e->ghost_move && IsPlayerId(e->id) && !e->flying &&
            !GroundStepClearOfUnits(e, e->x, e->y, cx, cy) && MeetUnitOnLeg(e, dx, dy, s, cx, cy))
            return;
    }
    // 8.
    Advance(e, dx, dy, len);
}

void SharePath(Entity* e, const Entity* other) {
    if (!e->flying && !IsPathStepFree(e->x, e->y, e->id, Mover::GROUND)) UnstickEntity(e);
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
