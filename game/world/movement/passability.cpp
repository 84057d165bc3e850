// The tests look at the entities near the point through the entity index while it is armed (the buckets
// their boxes can reach, by the largest box any entity has) and walk the whole list otherwise; both test the
// same conditions on the same fields, so they agree. The free-spot scans try the same points in the same
// order as a plain scan would, but end once a ring lies wholly outside the world, and the unstick scan never
// tests a point twice, so a full map costs a bounded scan. A group's spots walk the same rings once for the
// whole group. The scans a crowd runs every frame (a unit at rest stepping off another) and the line test
// gather what they test once, the units' boxes stamped on the rings' points and the buildings near the scan
// or the line listed, and test each point against that, with the same answer as the point tests.
#include "game/world/movement/passability.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <vector>

#include "game/world/movement/pathfinding.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_index.h"
#include "game/world/sim/entity_type.h"
#include "game/world/state/world_grids.h"

namespace {

bool InBox(int x, int y, int cx, int cy, int half) {
    return std::abs(x - cx) <= half && std::abs(y - cy) <= half;
}

bool InWorld(int x, int y) {
    return x > 0 && x < WORLD_SIZE && y > 0 && y < WORLD_SIZE;
}

// The entities a ground mover may not step into: other units, wherever they stand (one left on a blocked
// or a building's cell still holds its place, so that no other unit walks onto it).
bool BlocksGroundStep(const Entity* e, uint32_t id) {
    return e->id != id && !e->flying && !e->isbuilding && !e->isanim && e->id != NEUTRAL_ID &&
           e->id != PROJECTILE_ID;
}

// Whether the unit `e` holds up the ground step of `mover` from (from_x, from_y) to (x, y), as
// GroundStepClearOfUnits tests it.
bool HoldsUpStep(const Entity* e, const Entity* mover, int from_x, int from_y, int x, int y,
                 const std::function<bool(const Entity*)>& passing) {
    const int half = std::max(mover->size + 5, e->size + 5);
    if (!BlocksGroundStep(e, mover->id) || !InBox(x, y, e->x, e->y, half) || (passing && passing(e)))
        return false;
    if (!InBox(from_x, from_y, e->x, e->y, half)) return true;
    // Already on it: a step that leads away from its centre is free.
    const int64_t fx = from_x - e->x, fy = from_y - e->y, tx = x - e->x, ty = y - e->y;
    return tx * tx + ty * ty <= fx * fx + fy * fy;
}

bool BlocksFlyingStep(const Entity* e, uint32_t id) {
    return e->flying && e->id != id && e->id != NEUTRAL_ID && e->id != PROJECTILE_ID;
}

// IsPathStepFree through the index: only entities of the two sides block (ids other than 0 and
// PROJECTILE_ID), and a ground mover only by what is not a building.
bool IndexedStepFree(int x, int y, uint32_t id, bool flying) {
    const int64_t half = flying ? IndexMaxHalf() : IndexMaxUnitHalf();
    return !IndexVisit(flying ? SIDED_GROUPS : SIDED_UNITS, x - half, y - half, x + half, y + half,
                       [&](const Entity* e) {
                           return (flying ? BlocksFlyingStep(e, id) : BlocksGroundStep(e, id)) &&
                                  InBox(x, y, e->x, e->y, e->size + 5);
                       });
}

// Whether a step test counts the places other units have claimed (their destinations, their legs' goals).
enum class ClaimTest { IGNORED, COUNTED };

bool StepFree(int x, int y, uint32_t id, bool flying, ClaimTest claim_test, uint32_t own_group) {
    const bool claims = claim_test == ClaimTest::COUNTED;
    if (id == PROJECTILE_ID) return true;
    // Claimed goals are not positions: that test (once per stuck unit and order) walks the list.
    if (!claims && IndexArmed()) return IndexedStepFree(x, y, id, flying);
    for (const Entity* e = mission.entity_list; e; e = e->next) {
        const int half = e->size + 5;
        if (flying) {
            if (BlocksFlyingStep(e, id) && InBox(x, y, e->x, e->y, half)) return false;
            continue;
        }
        if (!BlocksGroundStep(e, id)) continue;
        // A member of the mover's own order on its way to its own spot holds its place for a moment only: in
        // the claims test only where it stands still.
        const bool mate = claims && own_group != 0 && e->order_group == own_group;
        const bool passing = mate && !AtRest(e);
        if (!passing && InBox(x, y, e->x, e->y, half)) return false;
        // A leg goal is claimed while its leg is walked (a planned leg, or one through units), not after.
        const bool on_leg = e->fine_path || e->ghost_move;
        if (claims && !mate &&
            (InBox(x, y, e->dest_x, e->dest_y, half) ||
             (on_leg && InBox(x, y, e->leg_goal_x, e->leg_goal_y, half))))
            return false;
    }
    return true;
}

constexpr int RINGS = 100;
// Harvest spots are tried 4 pixels apart; a gatherer that finds none free waits on a spot within 6 rings
// (60 pixels) of the field.
constexpr int HARVEST_LATTICE = 4;
constexpr int HARVEST_WAIT_RINGS = 6;

// The destinations other ground units head for round an area (within `reach` of (x0, y0) on both axes, with
// their boxes): where a spot of one's own may not lie. A destination is held by the larger of the two boxes
// (the unit's own and the claimer's). Destinations are not positions: the index cannot tell where they lie,
// so the list is walked once.
class Claims {
public:
    Claims(const Entity* e, int x0, int y0, int reach) : half_(e->size + 5) {
        for (const Entity* o = mission.entity_list; o; o = o->next) {
            if (o == e || !BlocksGroundStep(o, e->id) || (o->dest_x == o->x && o->dest_y == o->y)) continue;
            const int h = std::max(half_, o->size + 5);
            if (std::abs(o->dest_x - x0) <= reach + h && std::abs(o->dest_y - y0) <= reach + h)
                boxes_.push_back({o->dest_x, o->dest_y, h});
        }
    }
    bool Hold(int x, int y) const {
        for (const Box& b : boxes_)
            if (InBox(x, y, b.x, b.y, b.half)) return true;
        return false;
    }

private:
    struct Box {
        int x, y, half;
    };
    int half_;
    std::vector<Box> boxes_;
};
// A group's spots lie within 300 pixels of its goal: a member past them is not sent round the goal but to
// it, as a unit alone would be.
constexpr int SPREAD_RINGS = 30;

// Ring k of the free-spot scans around (x0, y0) lies wholly outside the world: it holds no candidate, nor
// does any later one.
bool RingOutsideWorld(int x0, int y0, int k) {
    const int r = 10 * k;
    return x0 - r <= 0 && x0 + r >= WORLD_SIZE && y0 - r <= 0 && y0 + r >= WORLD_SIZE;
}

// The point j (from -k to k) of a side of ring k: top (x + 10j, y - 10k), right (x + 10k, y + 10j), bottom
// (x + 10j, y + 10k), left (x - 10k, y + 10j).
void RingPoint(int x0, int y0, int k, int side, int j, int* x, int* y) {
    const int r = 10 * k;
    *x = side % 2 == 0 ? x0 + 10 * j : side == 1 ? x0 + r : x0 - r;
    *y = side % 2 == 1 ? y0 + 10 * j : side == 0 ? y0 - r : y0 + r;
}

// No building's box, widened by `margin`, holds the point.
bool ClearOfBuildingsBy(int x, int y, int margin) {
    if (IndexArmed()) {
        const int64_t h = static_cast<int64_t>(IndexMaxBuildingHalf()) + margin;
        return !IndexVisit(ALL_BUILDINGS, x - h, y - h, x + h, y + h, [&](const Entity* e) {
            return e->isbuilding && InBox(x, y, e->x, e->y, e->size + margin);
        });
    }
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->isbuilding && InBox(x, y, e->x, e->y, e->size + margin)) return false;
    return true;
}

// The buildings whose boxes, widened by `margin`, meet a rectangle, as few as the neighbourhood of a line or
// of a scan holds; `complete` is false when there were more than it keeps (the caller then tests each point
// as it stands). Through the index while it is armed, as the point tests look.
struct NearBuildings {
    static constexpr int KEPT = 32;
    const Entity* found[KEPT];
    int count = 0;
    bool complete = true;
};

NearBuildings BuildingsMeeting(int64_t left, int64_t top, int64_t right, int64_t bottom, int margin) {
    NearBuildings near;
    auto gather = [&](const Entity* e) {
        const int64_t h = static_cast<int64_t>(e->size) + margin;
        if (!e->isbuilding || e->x + h < left || e->x - h > right || e->y + h < top || e->y - h > bottom)
            return false;
        if (near.count == NearBuildings::KEPT) {
            near.complete = false;
            return true;
        }
        near.found[near.count++] = e;
        return false;
    };
    if (IndexArmed()) {
        const int64_t h = static_cast<int64_t>(IndexMaxBuildingHalf()) + margin;
        IndexVisit(ALL_BUILDINGS, left - h, top - h, right + h, bottom + h, gather);
    } else {
        for (const Entity* e = mission.entity_list; e; e = e->next)
            if (gather(e)) break;
    }
    return near;
}

// IsSpotFree's tests of one entity: a building by the point's cell corner, another unit by the point
// (the entities neither side holds never reach this through the index, and the list walk leaves them out).
bool BuildingBlocksSpot(const Entity* b, int corner_x, int corner_y, uint32_t id) {
    return b->isbuilding && !b->flying && !b->isanim && b->type != R0MINERAL && b->id != id &&
           InBox(corner_x, corner_y, b->x, b->y, b->size + 5);
}
bool UnitCountsForSpot(const Entity* u, uint32_t id) {
    return !u->isbuilding && !u->flying && !u->isanim && u->type != R0MINERAL && u->id != id;
}

// NearBuilding's test of the building cells round the point.
bool NearBuildingCells(int x, int y) {
    // A box meets the square when the box widened by the square's half holds its centre; cells are wider
    // than the square, so a corner lies in any building cell the square meets.
    const int m = WAYPOINT_REACH;
    for (int cy : {y - m, y + m})
        for (int cx : {x - m, x + m})
            if (OccupancyAt(cx >> 4, cy >> 4) == CELL_BUILDING) return true;
    return false;
}

// Rings k = 0 to 100 of 10-pixel spacing around (x, y); in each ring the sides are tried in the order top,
// right, bottom, left, each with j from -k to k (ring 0 is the point itself). The first point inside the
// world that passes `test` becomes (x, y); false, with the point unchanged, when none does.
template <class Test> bool ScanRings(int* x, int* y, Test test) {
    const int x0 = *x, y0 = *y;
    for (int k = 0; k <= RINGS; ++k) {
        if (RingOutsideWorld(x0, y0, k)) return false;
        for (int side = 0; side < (k == 0 ? 1 : 4); ++side) {
            for (int j = -k; j <= k; ++j) {
                int cx, cy;
                RingPoint(x0, y0, k, side, j, &cx, &cy);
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

// The last ring scan of FindFreeSpot while the index is armed. A wave orders hundreds of units to one goal,
// and between two of them nothing usually changes, so the scan's result is taken again when the index has
// not changed since (no entity linked, unlinked, moved or resized, and so no building cell either) and the
// ids cannot have made a difference: the entities of the two ids (each the only one with its id) stand out
// of reach of every point the scan tested.
struct FreeSpotMemo {
    bool valid = false;
    uint64_t version = 0;
    int x0 = 0, y0 = 0;
    uint32_t id = 0;
    int x = 0, y = 0;                             // the answer
    int left = 0, top = 0, right = 0, bottom = 0; // the points tested, with their cell corners
} free_spot_memo;

bool OutOfReach(uint32_t id, const FreeSpotMemo& m) {
    bool known = false;
    const Entity* e = IndexEntityWithId(id, &known);
    if (!known) return false;
    if (!e) return true;
    const int64_t h = static_cast<int64_t>(e->size) + 5;
    return e->x + h < m.left || e->x - h > m.right || e->y + h < m.top || e->y - h > m.bottom;
}

bool MemoAnswers(int x0, int y0, uint32_t id) {
    const FreeSpotMemo& m = free_spot_memo;
    return IndexArmed() && m.valid && m.version == IndexVersion() && m.x0 == x0 && m.y0 == y0 &&
           (m.id == id || (OutOfReach(m.id, m) && OutOfReach(id, m)));
}

// IsSpotFree (on a free cell) and NearBuilding for the points of one scan's rings round (x0, y0), with what
// they test gathered once: the lattice points of the rings that another unit's box holds, and the buildings
// whose boxes, widened by the larger margin of the two tests, meet the scan's points and their cell corners.
// Each point then gets the answer the two tests give it, over the same entities and conditions.
class RingSpots {
public:
    RingSpots(int x0, int y0, int rings, uint32_t id)
        : x0_(x0), y0_(y0), rings_(rings), side_(2 * rings + 1), id_(id),
          taken_(static_cast<size_t>(side_) * side_, 0) {
        const int64_t r = 10 * static_cast<int64_t>(rings);
        MarkUnits(x0 - r, y0 - r, x0 + r, y0 + r);
        // The points and their cell corners, up to 15 pixels up and left of them.
        buildings_ = BuildingsMeeting(x0 - r - 15, y0 - r - 15, x0 + r, y0 + r, MARGIN);
    }

    // IsSpotFree(x, y, id, Mover::GROUND) for a point of the rings on a free cell.
    bool Free(int x, int y) const {
        const int i = (x - x0_) / 10 + rings_, j = (y - y0_) / 10 + rings_;
        assert(i >= 0 && i < side_ && j >= 0 && j < side_ && (x - x0_) % 10 == 0 && (y - y0_) % 10 == 0);
        if (taken_[static_cast<size_t>(j) * side_ + i]) return false;
        if (!buildings_.complete) return IsSpotFree(x, y, id_, Mover::GROUND);
        for (int k = 0; k < buildings_.count; ++k)
            if (BuildingBlocksSpot(buildings_.found[k], x & ~15, y & ~15, id_)) return false;
        return true;
    }

    // NearBuilding(x, y) for a point of the rings.
    bool NearBuilding(int x, int y) const {
        if (!buildings_.complete) return ::NearBuilding(x, y);
        if (NearBuildingCells(x, y)) return true;
        for (int k = 0; k < buildings_.count; ++k) {
            const Entity* b = buildings_.found[k];
            if (InBox(x, y, b->x, b->y, b->size + WAYPOINT_REACH)) return true;
        }
        return false;
    }

private:
    static constexpr int MARGIN = WAYPOINT_REACH > 5 ? WAYPOINT_REACH : 5;

    static int64_t FloorDiv10(int64_t v) { return v >= 0 ? v / 10 : -((9 - v) / 10); }

    // The lattice points (x0 + 10 i, y0 + 10 j) in the unit's box.
    void Mark(const Entity* u) {
        const int64_t h = static_cast<int64_t>(u->size) + 5;
        const int64_t i0 = std::max<int64_t>(-FloorDiv10(x0_ - (u->x - h)), -rings_);
        const int64_t i1 = std::min<int64_t>(FloorDiv10(u->x + h - x0_), rings_);
        const int64_t j0 = std::max<int64_t>(-FloorDiv10(y0_ - (u->y - h)), -rings_);
        const int64_t j1 = std::min<int64_t>(FloorDiv10(u->y + h - y0_), rings_);
        for (int64_t j = j0; j <= j1; ++j)
            for (int64_t i = i0; i <= i1; ++i)
                taken_[static_cast<size_t>((j + rings_) * side_ + i + rings_)] = 1;
    }

    // The units IsSpotFree counts, as its indexed and its listed tests find them.
    void MarkUnits(int64_t left, int64_t top, int64_t right, int64_t bottom) {
        if (IndexArmed()) {
            const int64_t u = IndexMaxUnitHalf();
            IndexVisit(SIDED_UNITS, left - u, top - u, right + u, bottom + u, [&](const Entity* e) {
                if (UnitCountsForSpot(e, id_)) Mark(e);
                return false;
            });
            return;
        }
        for (const Entity* e = mission.entity_list; e; e = e->next)
            if (UnitCountsForSpot(e, id_) && e->id != NEUTRAL_ID && e->id != PROJECTILE_ID) Mark(e);
    }

    int x0_, y0_, rings_, side_;
    uint32_t id_;
    std::vector<uint8_t> taken_;
    NearBuildings buildings_;
};

} // namespace

bool IsPathStepFree(int x, int y, uint32_t id, Mover mover) {
    return StepFree(x, y, id, mover == Mover::FLYING, ClaimTest::IGNORED, 0);
}

bool IsPathStepUnclaimed(int x, int y, uint32_t id, Mover mover, uint32_t own_group) {
    return StepFree(x, y, id, mover == Mover::FLYING, ClaimTest::COUNTED, own_group);
}

Entity* PathStepBlocker(int x, int y, uint32_t id) {
    if (id == PROJECTILE_ID) return nullptr;
    auto blocks = [&](const Entity* e) {
        return BlocksGroundStep(e, id) && InBox(x, y, e->x, e->y, e->size + 5);
    };
    if (IndexArmed()) {
        const int64_t half = IndexMaxUnitHalf();
        Entity* first = nullptr;
        IndexVisit(SIDED_UNITS, x - half, y - half, x + half, y + half, [&](Entity* e) {
            if (blocks(e) && (!first || IndexBefore(e, first))) first = e;
            return false;
        });
        return first;
    }
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (blocks(e)) return e;
    return nullptr;
}

Entity* UnitOnTopOf(const Entity* e) {
    const int half = e->size + 5;
    auto on = [&](const Entity* o) {
        return BlocksGroundStep(o, e->id) && InBox(e->x, e->y, o->x, o->y, std::max(half, o->size + 5));
    };
    if (IndexArmed()) {
        const int64_t reach = std::max<int64_t>(half, IndexMaxUnitHalf());
        Entity* first = nullptr;
        IndexVisit(SIDED_UNITS, e->x - reach, e->y - reach, e->x + reach, e->y + reach, [&](Entity* o) {
            if (on(o) && (!first || IndexBefore(o, first))) first = o;
            return false;
        });
        return first;
    }
    for (Entity* o = mission.entity_list; o; o = o->next)
        if (on(o)) return o;
    return nullptr;
}

bool InBuilding(int x, int y) {
    return OccupancyAt(x >> 4, y >> 4) == CELL_BUILDING || !IsClearOfBuildings(x, y);
}

bool OnFreeGround(int x, int y) {
    return OccupancyAt(x >> 4, y >> 4) == CELL_FREE && IsClearOfBuildings(x, y);
}

bool GroundStepAllowed(int from_x, int from_y, int x, int y) {
    return OnFreeGround(x, y) || !OnFreeGround(from_x, from_y);
}

bool GroundStepClearOfUnits(const Entity* mover, int from_x, int from_y, int x, int y,
                            const std::function<bool(const Entity*)>& passing) {
    if (mover->id == PROJECTILE_ID) return true;
    auto blocks = [&](const Entity* e) { return HoldsUpStep(e, mover, from_x, from_y, x, y, passing); };
    if (IndexArmed()) {
        const int64_t half = std::max<int64_t>(mover->size + 5, IndexMaxUnitHalf());
        return !IndexVisit(SIDED_UNITS, x - half, y - half, x + half, y + half, blocks);
    }
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (blocks(e)) return false;
    return true;
}

Entity* GroundStepBlocker(const Entity* mover, int from_x, int from_y, int x, int y,
                          const std::function<bool(const Entity*)>& passing) {
    if (mover->id == PROJECTILE_ID) return nullptr;
    auto blocks = [&](const Entity* e) { return HoldsUpStep(e, mover, from_x, from_y, x, y, passing); };
    if (IndexArmed()) {
        const int64_t half = std::max<int64_t>(mover->size + 5, IndexMaxUnitHalf());
        Entity* first = nullptr;
        IndexVisit(SIDED_UNITS, x - half, y - half, x + half, y + half, [&](Entity* e) {
            if ((!first || IndexBefore(e, first)) && blocks(e)) first = e;
            return false;
        });
        return first;
    }
    for (Entity* e = mission.entity_list; e; e = e->next)
        if (blocks(e)) return e;
    return nullptr;
}

bool LineOnFreeGround(int x0, int y0, int x1, int y1) {
    const LineWalk line(x0, y0, x1, y1);
    // The cells first; then the buildings near the line, gathered once: every building whose box holds a
    // point of the line has its box meet the line's bounding box.
    for (int k = 0; k <= line.steps; ++k)
        if (OccupancyAt(line.X(k) >> 4, line.Y(k) >> 4) != CELL_FREE) return false;
    const NearBuildings near =
        BuildingsMeeting(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), 0);
    for (int k = 0; k <= line.steps && near.count > 0; ++k) {
        const int x = line.X(k), y = line.Y(k);
        if (!near.complete) {
            if (!IsClearOfBuildings(x, y)) return false;
            continue;
        }
        for (int b = 0; b < near.count; ++b) {
            const Entity* e = near.found[b];
            if (InBox(x, y, e->x, e->y, e->size)) return false;
        }
    }
    return true;
}

bool NearBuilding(int x, int y) {
    return NearBuildingCells(x, y) || !ClearOfBuildingsBy(x, y, WAYPOINT_REACH);
}

bool IsSpotFree(int x, int y, uint32_t id, Mover mover) {
    if (id == PROJECTILE_ID) return true;
    if (mover == Mover::FLYING) return IsPathStepFree(x, y, id, Mover::FLYING);
    // Terrain first: it is the cheapest test and the result does not depend on the order.
    if (OccupancyAt(x >> 4, y >> 4) != CELL_FREE) return false;
    const int corner_x = x & ~15, corner_y = y & ~15;
    if (IndexArmed()) {
        // Buildings of any side by the cell corner, other units by the point.
        const int64_t h = IndexMaxBuildingHalf(), u = IndexMaxUnitHalf();
        if (IndexVisit(ALL_BUILDINGS, corner_x - h, corner_y - h, corner_x + h, corner_y + h,
                       [&](const Entity* e) { return BuildingBlocksSpot(e, corner_x, corner_y, id); }))
            return false;
        return !IndexVisit(SIDED_UNITS, x - u, y - u, x + u, y + u, [&](const Entity* e) {
            return UnitCountsForSpot(e, id) && InBox(x, y, e->x, e->y, e->size + 5);
        });
    }
    for (const Entity* e = mission.entity_list; e; e = e->next) {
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
    return ClearOfBuildingsBy(x, y, 0);
}

bool IsBuildingSpotClear(int x, int y, int half) {
    const int cx = x / CELL_PIXELS, cy = y / CELL_PIXELS;
    for (int by = cy - 1; by <= cy + 1; ++by)
        for (int bx = cx - 1; bx <= cx + 1; ++bx)
            if (OccupancyAt(bx, by) != CELL_FREE) return false;
    // Squares that touch: a building's box is its size, a unit's or a field's its size + 5.
    auto blocks = [&](const Entity* e) {
        return !e->flying && !e->isanim && e->id != PROJECTILE_ID &&
               InBox(x, y, e->x, e->y, half + e->size + (e->isbuilding ? 0 : 5));
    };
    if (IndexArmed()) {
        const int64_t reach = static_cast<int64_t>(half) + IndexMaxHalf();
        return !IndexVisit(ALL_GROUPS, x - reach, y - reach, x + reach, y + reach, blocks);
    }
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (blocks(e)) return false;
    return true;
}

uint8_t IsBuildingType(int type) {
    const EntityType* t = TypeAt(type);
    return t ? t->isbuilding : 0;
}

void FindFreeSpot(int* x, int* y, uint32_t id) {
    const int x0 = *x, y0 = *y;
    if (MemoAnswers(x0, y0, id)) {
        *x = free_spot_memo.x;
        *y = free_spot_memo.y;
        return;
    }
    FreeSpotMemo m;
    m.x0 = m.x = x0;
    m.y0 = m.y = y0;
    m.id = id;
    m.left = m.right = x0;
    m.top = m.bottom = y0;
    auto free = [&](int cx, int cy) {
        m.left = std::min(m.left, cx & ~15);
        m.top = std::min(m.top, cy & ~15);
        m.right = std::max(m.right, cx);
        m.bottom = std::max(m.bottom, cy);
        return IsSpotFree(cx, cy, id, Mover::GROUND);
    };
    auto answer = [&]() {
        *x = m.x;
        *y = m.y;
        if (!IndexArmed()) return;
        m.valid = true;
        m.version = IndexVersion();
        free_spot_memo = m;
    };
    if (!free(x0, y0)) ScanRings(&m.x, &m.y, free);
    answer();
}

bool FindStandingSpot(int* x, int* y, uint32_t id, int rings, const std::function<bool(int, int)>& accept) {
    const int x0 = *x, y0 = *y;
    for (int k = 1; k <= rings && !RingOutsideWorld(x0, y0, k); ++k)
        for (int side = 0; side < 4; ++side)
            for (int j = -k; j <= k; ++j) {
                int cx, cy;
                RingPoint(x0, y0, k, side, j, &cx, &cy);
                // The cheap tests first; all must pass.
                if (InWorld(cx, cy) && OccupancyAt(cx >> 4, cy >> 4) == CELL_FREE && accept(cx, cy) &&
                    !NearBuilding(cx, cy) && IsSpotFree(cx, cy, id, Mover::GROUND)) {
                    *x = cx;
                    *y = cy;
                    return true;
                }
            }
    return false;
}

bool FindUnclaimedSpot(int* x, int* y, const Entity* e, int rings,
                       const std::function<bool(int, int)>& accept) {
    const int x0 = *x, y0 = *y;
    const bool sighted = OccupancyAt(x0 >> 4, y0 >> 4) == CELL_FREE;
    const Claims claims(e, x0, y0, 10 * rings);
    const RingSpots spots(x0, y0, rings, e->id);
    auto unclaimed = [&](int px, int py) { return !claims.Hold(px, py); };
    for (int k = 0; k <= rings && !RingOutsideWorld(x0, y0, k); ++k)
        for (int side = 0; side < (k == 0 ? 1 : 4); ++side)
            for (int j = -k; j <= k; ++j) {
                int cx, cy;
                RingPoint(x0, y0, k, side, j, &cx, &cy);
                // The cheap tests first (in a crowd most points are taken), the caller's own last; all
                // must pass.
                if (InWorld(cx, cy) && OccupancyAt(cx >> 4, cy >> 4) == CELL_FREE && spots.Free(cx, cy) &&
                    unclaimed(cx, cy) && !spots.NearBuilding(cx, cy) &&
                    (!sighted || GridLineClear(terrain.occupancy_grid, x0, y0, cx, cy)) &&
                    (!accept || accept(cx, cy))) {
                    *x = cx;
                    *y = cy;
                    return true;
                }
            }
    return false;
}

void HarvestSpot(const Entity* g, int* x, int* y) {
    const int fx = *x, fy = *y, reach = std::max(g->range - WAYPOINT_REACH, 0);
    const Claims claims(g, fx, fy, reach);
    // The four corners of the reach first (they leave room for the most gatherers), the one farthest from
    // the gatherer first (so those that come later find the near corners free and none has to pass between
    // two that mine); then squares of points 4 pixels apart from the outermost in, the point nearest the
    // gatherer first. Each square's lattice runs from -ring in steps of 4, so its far side is on it only when
    // 2 ring is a multiple of 4; only the border points are visited, in row order, so a square costs its
    // perimeter and the whole reach (at most the type file's range) its area once.
    for (int ring = reach, corners = 1; ring >= 0; corners ? corners = 0 : ring -= HARVEST_LATTICE) {
        bool found = false;
        int64_t best = 0;
        const int last = -ring + (2 * ring / HARVEST_LATTICE) * HARVEST_LATTICE;
        const int inner_step = last == ring && ring > 0 ? 2 * ring : 2 * ring + 1;
        for (int dy = -ring; dy <= ring; dy += HARVEST_LATTICE) {
            const bool edge_row = std::abs(dy) == ring;
            if ((corners && !edge_row) || !InWorld(WORLD_SIZE / 2, fy + dy)) continue; // a row off the world
            const int step = edge_row && !corners ? HARVEST_LATTICE : inner_step;
            for (int dx = -ring; dx <= ring; dx += step) {
                if (corners && std::abs(dx) != ring) continue;
                const int px = fx + dx, py = fy + dy;
                const int64_t gx = px - g->x, gy = py - g->y, d = gx * gx + gy * gy;
                // The cheap tests first; all must pass.
                if ((found && (corners ? d <= best : d >= best)) || !InWorld(px, py) ||
                    !OnFreeGround(px, py) || NearBuilding(px, py) || claims.Hold(px, py) ||
                    !IsSpotFree(px, py, g->id, Mover::GROUND))
                    continue;
                found = true;
                best = d;
                *x = px;
                *y = py;
            }
        }
        if (found) return;
    }
    FindUnclaimedSpot(x, y, g, HARVEST_WAIT_RINGS);
}

bool FindBuildingSpot(int* x, int* y, int half) {
    return ScanRings(x, y, [half](int cx, int cy) { return IsBuildingSpotClear(cx, cy, half); });
}

void UnstickEntity(Entity* e) {
    if (e->isbuilding) return;
    const Mover mover = MoverOf(e->flying != 0);
    // Square m holds the points of square m - 6, which all failed already, so past the first square (which
    // includes the entity's own position) only the border is new; the border is tried in the square's
    // row-major order, which keeps the first hit of a full scan.
    for (int m = 6; m <= 4200; m += 6) {
        if (e->x - m <= 0 && e->x + m >= WORLD_SIZE && e->y - m <= 0 && e->y + m >= WORLD_SIZE) return;
        for (int dy = -m; dy <= m; dy += 6) {
            const bool whole_row = m == 6 || dy == -m || dy == m;
            for (int dx = -m; dx <= m; dx += whole_row ? 6 : 2 * m) {
                const int px = e->x + dx, py = e->y + dy;
                if (InWorld(px, py) && IsSpotFree(px, py, e->id, mover) && IsClearOfBuildings(px, py)) {
                    e->x = px;
                    e->y = py;
                    IndexMoved(e);
                    return;
                }
            }
        }
    }
}

void SpotSpread::Next(const Entity* member, int* x, int* y) {
    if (!anchored_) {
        claims_.resize(CLAIM_BUCKETS * CLAIM_BUCKETS);
        anchor_x_ = goal_x_;
        anchor_y_ = goal_y_;
        FindFreeSpot(&anchor_x_, &anchor_y_, member->id);
        anchored_ = true;
        ClaimDestinations(member);
    }
    const int half = member->size + 5;
    // The cursor moves on past every point it tries, the one taken too.
    for (; ring_ <= SPREAD_RINGS && !RingOutsideWorld(anchor_x_, anchor_y_, ring_); ++ring_, side_ = 0) {
        for (; side_ < (ring_ == 0 ? 1 : 4); ++side_, step_ = 0) {
            while (step_ <= 2 * ring_) {
                int px, py;
                RingPoint(anchor_x_, anchor_y_, ring_, side_, step_++ - ring_, &px, &py);
                if (!Fits(member, px, py, half)) continue;
                Reserve(px, py, half);
                *x = px;
                *y = py;
                return;
            }
        }
    }
    *x = goal_x_;
    *y = goal_y_;
}

void SpotSpread::Reserve(int x, int y, int half) {
    claims_[ClaimBucket(y) * CLAIM_BUCKETS + ClaimBucket(x)].push_back({x, y, half});
    max_half_ = std::max(max_half_, half);
}

void SpotSpread::ClaimDestinations(const Entity* member) {
    // Destinations are not positions: the list is walked once; a point is then tested against the claims of
    // its buckets only.
    for (const Entity* o = mission.entity_list; o; o = o->next) {
        if (o == member || !BlocksGroundStep(o, member->id) || (group_ != 0 && o->order_group == group_) ||
            (o->dest_x == o->x && o->dest_y == o->y) || !InWorld(o->dest_x, o->dest_y))
            continue;
        Reserve(o->dest_x, o->dest_y, o->size + 5);
    }
}

bool SpotSpread::Fits(const Entity* member, int x, int y, int half) const {
    // The cheap tests first; all must pass.
    if (!InWorld(x, y) || OccupancyAt(x >> 4, y >> 4) != CELL_FREE) return false;
    // The claims near the point: those of the buckets a box of the largest half can reach.
    const int reach = std::max(half, max_half_);
    const int bx0 = ClaimBucket(x - reach), bx1 = ClaimBucket(x + reach);
    const int by0 = ClaimBucket(y - reach), by1 = ClaimBucket(y + reach);
    for (int by = by0; by <= by1; ++by)
        for (int bx = bx0; bx <= bx1; ++bx)
            for (const Claim& c : claims_[by * CLAIM_BUCKETS + bx])
                if (InBox(x, y, c.x, c.y, std::max(half, c.half))) return false;
    return GridLineClear(terrain.occupancy_grid, anchor_x_, anchor_y_, x, y) && !NearBuilding(x, y) &&
           IsSpotFree(x, y, member->id, Mover::GROUND);
}

int SpotSpread::ClaimBucket(int v) {
    const int b = v / CLAIM_BUCKET_PIXELS;
    return b < 0 ? 0 : b >= CLAIM_BUCKETS ? CLAIM_BUCKETS - 1 : b;
}
