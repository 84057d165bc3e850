// Unit movement: orders that plan a coarse path (ground units) or fly straight, the per-frame step along the
// waypoints with its slides around blockers and its re-plan after being stuck, arrival, path sharing between
// units ordered together, the facing rules, and the frame's planning budget that bounds how many full plans
// a frame starts. The budget is counted in work (the cells the searches enter), not in time, so that a slow
// machine plays the same game as a fast one.
#pragma once

#include <cstdint>

#include "game/world/movement/passability.h"

struct Entity;

// Starts a move to (x, y): flyers go straight, ground units plan a coarse path on the occupancy cells. False
// when a ground unit found no way there: its paths are then empty and its waypoint and destination as they
// were.
bool OrderMove(int x, int y, Entity* e);
// One movement step (each frame).
void StepEntity(Entity* e);
// A player's unit that has not moved for this many frames plans its leg again (StepEntity's step 7).
constexpr uint32_t REPLAN_AFTER_FRAMES = 50;
// The destination is reached within the tolerance (30 pixels for gatherers, 60 for others); a gatherer on
// its way to mine only within its reach of the field.
bool HasArrived(const Entity* e);
// Takes over `other`'s coarse path, waypoint and destination.
void SharePath(Entity* e, const Entity* other);
// Sets e->facing from the vector (x0, y0) -> (x1, y1) and returns it; a zero vector keeps the facing.
int FacingToward(int x0, int y0, int x1, int y1, Entity* e);
int FaceWaypoint(Entity* e);

// The planning budget of a frame: the cells its coarse searches entered, each search charged
// PLAN_SETUP_CELLS more for what it costs whatever its length (the grid copy, the building marks, the free
// spot). A full plan may start while the frame has spent less than PATH_BUDGET_CELLS; later orders wait as
// deferred orders, and the oldest of those is planned in every frame whatever the budget, so every order
// is planned within a bounded number of frames on any machine.
constexpr int PATH_BUDGET_CELLS = 4000;
constexpr int PLAN_SETUP_CELLS = 64;
// The frame's budget whole again (at the start of the frame, before the entity pass).
void StartPathBudget();
bool PathBudgetLeft();
int PathCellsSpent();
// The budget whole and the order numbers back to their start (mission.path_planning afresh; the mission
// reset builds it with the whole mission).
void ResetPathPlanning();

// The member of a group order that got the last full plan, and where it stood after planning.
struct PlannedLeader {
    const Entity* leader = nullptr;
    int x = 0, y = 0;
};
// One group order (the player's selection, an enemy wave): its number, the last fully planned member and
// the spots handed out round the goal.
struct GroupOrder {
    GroupOrder(int goal_x, int goal_y);
    // Marks a member before any is ordered, so that the spots handed out do not keep clear of where the
    // members were sent before (OrderGroupMember marks each member in any case).
    void Enlist(Entity* e) const;
    uint32_t number;
    PlannedLeader last;
    SpotSpread spots;
};
// One ground member of a group order to (x, y): it gets its own spot round the goal; within `radius`
// (strictly, on both axes) of the last fully planned member it shares that plan, whatever the budget;
// otherwise it plans while the frame's budget lasts and becomes that member, or waits with a deferred order
// for its spot.
void OrderGroupMember(GroupOrder* group, Entity* e, int x, int y, int radius);
// A deferred order in the entity pass: within 40 pixels of the member of the same order planned last in
// this pass it shares that plan (and keeps its deferred order, so a later frame plans its own path);
// otherwise it plans while the budget lasts, or at once when it is the oldest deferred order of its side in
// the frame.
void PlanDeferredOrder(PlannedLeader* last, Entity* e, bool oldest);
// The entity of one side (the enemy's, or the player's) whose deferred order is the oldest (the smallest
// order number, the first in list order among equals); null when none waits. Each side's oldest is planned
// every frame, so a large wave of the enemy's never holds up an order of the player's.
Entity* OldestDeferredOrder(bool enemy);
