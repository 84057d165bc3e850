// Where an entity may stand and step: tests against other entities' boxes, buildings and terrain, and the
// searches that move a point or an entity to the nearest spot that passes them. "A building" is always the
// entity's own flag, so a construction site (which carries the flag) counts as the building it becomes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

struct Entity;

// What a step or place test is for: a ground mover or a flying one.
enum class Mover { GROUND, FLYING };
inline Mover MoverOf(bool flying) {
    return flying ? Mover::FLYING : Mover::GROUND;
}

// Step test against other units only (terrain and buildings are not tested); always true for projectiles.
// A unit blocks wherever it stands, on a blocked or a building's cell too.
bool IsPathStepFree(int x, int y, uint32_t id, Mover mover);
// As IsPathStepFree, and for ground movers also against other units' destinations and the goals of the legs
// they walk, except those of the members of the group order `own_group` (0: every unit's count), whose
// positions count only where they stand still.
bool IsPathStepUnclaimed(int x, int y, uint32_t id, Mover mover, uint32_t own_group = 0);
// The first unit in list order that blocks a ground step of `id` to (x, y) (as IsPathStepFree tests it);
// null when the step is free.
Entity* PathStepBlocker(int x, int y, uint32_t id);
// The point lies on a building's cell or inside a building's box: where a ground unit may not step.
bool InBuilding(int x, int y);
// The point lies on a free cell (not rock, water or a building's cell) and outside every building's box:
// where a ground unit may stand and step.
bool OnFreeGround(int x, int y);
// A ground step from (from_x, from_y) to (x, y) as terrain and buildings allow it: onto free ground, or
// anywhere from a point that is not on free ground (a unit that a mission put there, or that stood there
// when its building came, walks out).
bool GroundStepAllowed(int from_x, int from_y, int x, int y);
// A ground step of `mover` from (from_x, from_y) to (x, y) as the other units allow it: no unit's box holds
// (x, y), the larger box of the two (the mover's own, size + 5, or the other's), so two bodies keep apart
// whichever of them moves; except a unit whose box holds (from_x, from_y) too when the step leads away from
// its centre (a unit that stands on another may always step off it). Buildings and terrain are not tested.
// Units for which `passing` holds do not count.
bool GroundStepClearOfUnits(const Entity* mover, int from_x, int from_y, int x, int y,
                            const std::function<bool(const Entity*)>& passing = nullptr);
// The first unit in list order that holds up that step as GroundStepClearOfUnits tests it (the larger box of
// the two), so that what a blocked mover asks to make way is what blocked it; null when the step is clear.
Entity* GroundStepBlocker(const Entity* mover, int from_x, int from_y, int x, int y,
                          const std::function<bool(const Entity*)>& passing = nullptr);
// The points the line tests walk from (x0, y0) to (x1, y1): point k for k = 0 (the start) to `steps` (the
// end), at most 4 pixels apart on the longer axis. Worked out wide: a far point's difference times the step
// count passes 32 bits.
struct LineWalk {
    LineWalk(int from_x, int from_y, int to_x, int to_y)
        : x0(from_x), y0(from_y), x1(to_x), y1(to_y),
          steps(std::max((std::max(std::abs(to_x - from_x), std::abs(to_y - from_y)) + 3) / 4, 1)) {}
    int X(int k) const { return x0 + static_cast<int>(static_cast<int64_t>(x1 - x0) * k / steps); }
    int Y(int k) const { return y0 + static_cast<int>(static_cast<int64_t>(y1 - y0) * k / steps); }

    int x0, y0, x1, y1, steps;
};
// Every point of the straight line from (x0, y0) to (x1, y1), in steps of at most 4 pixels, lies on free
// ground.
bool LineOnFreeGround(int x0, int y0, int x1, int y1);
// A unit counts as at its waypoint within this many pixels on both axes.
constexpr int WAYPOINT_REACH = 4;
// Some point within WAYPOINT_REACH of (x, y) on both axes is InBuilding: a unit that stops at this spot may
// stand in the building.
bool NearBuilding(int x, int y);
// Place test: units, buildings (by the cell corner of the point) and terrain.
bool IsSpotFree(int x, int y, uint32_t id, Mover mover);
// The point lies outside every building's box (no margin).
bool IsClearOfBuildings(int x, int y);
// Where a produced building of half extent `half` may come into the world: its square x ± half, y ± half
// touches no building's box, no unit's and no field's on the ground (their boxes are position ± size for a
// building, ± (size + 5) otherwise), and its 3x3 block of cells is free terrain that no building claims. A
// spot that passes also passes a builder's placement test (the square's corners and centre clear of
// buildings).
bool IsBuildingSpotClear(int x, int y, int half);
// The type's building flag; 0 for an unlisted type.
uint8_t IsBuildingType(int type);

// Moves (x, y) to the nearest free ground spot inside the world in rings of 10 pixels (at most 100); leaves
// it unchanged when it is free already or when no ring holds one.
void FindFreeSpot(int* x, int* y, uint32_t id);
// Moves a non-building entity to the nearest free spot clear of buildings (squares of 6-pixel steps); the
// entity stays where it is when the world holds none.
void UnstickEntity(Entity* e);
// Moves (x, y) to the nearest spot of the first `rings` rings of FindFreeSpot (ring 0, the point itself,
// left out) where a ground unit `id` may stand (IsSpotFree, not NearBuilding) and `accept` holds; false,
// with the point unchanged, when none does.
bool FindStandingSpot(int* x, int* y, uint32_t id, int rings, const std::function<bool(int, int)>& accept);
// A spot of the rings of FindFreeSpot around (x, y) (ring 0 first, at most `rings`) where a ground unit
// `id` may stand (IsSpotFree, not NearBuilding), no other ground unit heads (outside the box of every other
// unit's destination, the larger of the two boxes), in line of sight of (x, y) over the occupancy cells when
// (x, y) lies on free ground, and where `accept` holds: a spot of its own at a goal that others are sent to
// one after another (a factory's products to its rally point, harvesters to a field). False, with the point
// unchanged, when none does.
bool FindUnclaimedSpot(int* x, int* y, const Entity* e, int rings,
                       const std::function<bool(int, int)>& accept = nullptr);
// The spot where the gatherer `g` mines the field at (x, y), into (x, y): within its reach of the field (its
// range less a waypoint's reach, on both axes), on free ground not near a building, free of other units and
// of the spots they head for; a corner of the reach where one is free (the farthest from the gatherer
// first), else the nearest such point to the gatherer. With none free, an unclaimed spot round the field
// where it waits its turn (FindUnclaimedSpot), else the field's own point.
void HarvestSpot(const Entity* g, int* x, int* y);
// The first unit in list order (as IsPathStepFree counts units) that `e` stands on: one of the two centres
// inside the other's box, the larger box of the two. Null when none.
Entity* UnitOnTopOf(const Entity* e);
// Moves (x, y) to the nearest spot where IsBuildingSpotClear holds, in the rings of FindFreeSpot; false, with
// the point unchanged, when none is in reach.
bool FindBuildingSpot(int* x, int* y, int half);

// The spots round the goal of a group order, one for each ground member in turn, so that the members end
// side by side instead of on one point. The spots lie on the rings of FindFreeSpot around the goal's own
// free spot (the anchor), and the rings are taken up where the last member's spot was found, so an order of
// hundreds costs one walk over the rings. A member's spot is free for it (IsSpotFree), not NearBuilding (a
// unit that stops short of it still stands outside), in line of sight of the anchor over the occupancy cells
// (a path's last leg may end there without crossing a wall), and out of reach of every spot handed out
// before: neither spot lies in the other's box (size + 5, the larger of the two), nor in the box of the
// destination of a ground unit that is not a member of the order `group` and is on its way (an earlier
// order's member still walking to its spot there: a second order to the same goal puts its members beside
// the first's, not on their spots). The spots lie within 30 rings (300 pixels) of the anchor.
class SpotSpread {
public:
    SpotSpread(int goal_x, int goal_y, uint32_t group = 0)
        : goal_x_(goal_x), goal_y_(goal_y), group_(group) {}
    // The member's spot; the goal itself when the rings hold none (no more), as for a unit ordered alone.
    void Next(const Entity* member, int* x, int* y);

private:
    struct Claim {
        int x, y, half;
    };
    // The spots handed out, by buckets of the world (the points lie inside it), so that a point is tested
    // against the claims near it only.
    static constexpr int CLAIM_BUCKET_PIXELS = 32, CLAIM_BUCKETS = 32;
    static int ClaimBucket(int v);
    void Reserve(int x, int y, int half);
    // The destinations of the ground units on their way, less the order's own members'.
    void ClaimDestinations(const Entity* member);
    bool Fits(const Entity* member, int x, int y, int half) const;

    int goal_x_, goal_y_;
    uint32_t group_;
    bool anchored_ = false;
    int anchor_x_ = 0, anchor_y_ = 0;
    int ring_ = 0, side_ = 0, step_ = 0; // the next point to try: ring k, its side, j + k
    int max_half_ = 0;
    std::vector<std::vector<Claim>> claims_; // made at the first spot
};
