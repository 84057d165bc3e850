// Unit movement: orders that plan a coarse path (ground units) or fly straight, the per-frame step along the
// waypoints with its slides around blockers and its re-plan after being stuck, arrival, path sharing between
// units ordered together, the facing rules, and the frame budget that bounds how many full plans a frame
// starts.
#pragma once

struct Entity;

// Starts a move to (x, y): flyers go straight, ground units plan a coarse path on the occupancy cells.
void OrderMove(int x, int y, Entity* e);
// One movement step (each frame).
void StepEntity(Entity* e);
// The destination is reached within the tolerance (30 pixels for gatherers, 60 for others).
bool HasArrived(const Entity* e);
// Takes over `other`'s coarse path, waypoint and destination.
void SharePath(Entity* e, const Entity* other);
// Sets e->facing from the vector (x0, y0) -> (x1, y1) and returns it; a zero vector keeps the facing.
int FacingToward(int x0, int y0, int x1, int y1, Entity* e);
int FaceWaypoint(Entity* e);
// True while less than FRAME_BUDGET_MS have passed on the game clock since the frame started: a full plan
// (OrderMove) may still be started in this frame; later orders wait as deferred orders.
bool PathBudgetLeft();

// The member of a group order that got the last full plan, and where it stood after planning.
struct GroupOrder {
    const Entity* leader = nullptr;
    int x = 0, y = 0;
};
// One member of a group order to (x, y), while the frame's budget lasts: within `radius` (strictly, on both
// axes) of the last fully planned member it shares that plan, otherwise it plans and becomes that member.
// Past the budget the order waits as a deferred order.
void OrderGroupMember(GroupOrder* group, Entity* e, int x, int y, int radius);
