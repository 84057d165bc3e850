// Where an entity may stand and step: tests against other entities' boxes, buildings and terrain, and the
// searches that move a point or an entity to the nearest spot that passes them. "A building" is always the
// entity's own flag, so a construction site (which carries the flag) counts as the building it becomes.
#pragma once

#include <cstdint>

struct Entity;

// Step test against other units only (terrain is not tested); always true for projectiles.
bool IsPathStepFree(int x, int y, uint32_t id, bool flying);
// As IsPathStepFree, and for ground movers also against other units' destinations and leg goals.
bool IsPathStepUnclaimed(int x, int y, uint32_t id, bool flying);
// Place test: units, buildings (by the cell corner of the point) and terrain.
bool IsSpotFree(int x, int y, uint32_t id, bool flying);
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
// Moves (x, y) to the nearest spot where IsBuildingSpotClear holds, in the rings of FindFreeSpot; false, with
// the point unchanged, when none is in reach.
bool FindBuildingSpot(int* x, int* y, int half);
