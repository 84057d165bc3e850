// Path finding: the eight directions and the order in which the searches try them, the line-of-sight test
// over 16-pixel cells, the coarse depth-first search over the 64x64 cells of the map and the fine one in
// 10-pixel steps around other units and off blocked ground, and the smoothing that drops the nodes a straight
// line can skip. The searches run on explicit stacks (their depth limits are hundreds of steps) and mark
// every cell they enter, so each search enters a cell at most once.
#pragma once

#include <cstdint>

#include "game/world/state/world_grids.h"

struct Entity;
struct Waypoint;

constexpr int VISITED_CELLS = 128; // 8-pixel cells of the fine search
constexpr int NO_DIRECTION = -1;
constexpr int COARSE_DEPTH = 380, COARSE_DEPTH_GATHERER = 500;
constexpr int FINE_DEPTH = 35, FINE_DEPTH_GATHERER = 100;
constexpr int FINE_STEP = 10;

// Scratch of the searches, filled afresh by each search (so no reset needs them). Working grid of the
// searches: a copy of the occupancy grid for the coarse search (entered cells become 0),
// the other units' cells for the fine path's smoothing.
extern uint8_t path_grid[GRID_CELLS][GRID_CELLS];
// Cells of the fine search, 0xFF unvisited, 0 visited; index (y >> 3) * 128 + (x >> 3).
extern uint8_t visited_grid[VISITED_CELLS * VISITED_CELLS];

// Unit step (dx, dy) of direction 0-7: 0 south (0, +1), 2 east, 4 north, 6 west.
extern const int8_t direction_step[8][2];

// Distance, also for vectors whose squares would overflow (points far outside the world): there the
// arguments are halved until they fit and the result doubled back, capped at 2^30.
int WideDistance(int dx, int dy);
// The direction of a vector, NO_DIRECTION for the zero vector.
int DirectionOf(int dx, int dy);
// The eight directions in the order the searches try them toward (x1, y1), the primary one first; returns
// the count (8, or 0 for a zero vector).
int DirectionOrder(int x0, int y0, int x1, int y1, int out[8]);

// Line of sight between two pixel points over 16-pixel cells of `grid`: every cell the line walks, both
// ends included, holds 0xFF. Cells outside the grid count as blocked.
bool GridLineClear(const uint8_t grid[GRID_CELLS][GRID_CELLS], int x0, int y0, int x1, int y1);

struct PathPoint {
    int x, y;
};

// What a fine search goes round: other units and, on the ground, rock, water and buildings; or, for a mover
// that passes through units, rock, water and buildings only.
enum FineAvoids { FINE_ROUND_UNITS_AND_GROUND, FINE_ROUND_GROUND };

// Depth-first search from cell `start` to cell `goal` over path_grid (which the caller fills), skipping cells
// whose corner lies in a building. Pushes every cell of the route after the start onto the entity's coarse
// path (pixel corners of cells, nearest on top; smoothing then drops what a line of sight skips) and returns
// the start cell in `first`; false when the goal cannot be reached within `depth` cells.
bool CoarseSearch(PathPoint start, PathPoint goal, Entity* e, int depth, PathPoint* first);
// The cells the last coarse search entered (its work, which the frame's planning budget counts).
int LastCoarseSearchCells();
// The same in 10-pixel steps (pixel points) onto the fine path, testing steps against other units (unless
// `avoids` leaves them out) and, for a ground mover, against blocked cells and buildings' boxes (all but the
// start), marking visited_grid; the goal is reached within 10 pixels on both axes, on free ground. Every
// point of the route after the start is pushed (smoothing then drops what a line of sight skips), and
// `first` is the start.
bool FineSearch(PathPoint start, PathPoint goal, Entity* e, int depth, PathPoint* first,
                FineAvoids avoids = FINE_ROUND_UNITS_AND_GROUND);

// Drops the nodes between two nodes whose line over `grid` is clear.
void SmoothPath(Waypoint** head, const uint8_t grid[GRID_CELLS][GRID_CELLS]);
void SmoothCoarsePath(Entity* e);
void SmoothFinePath(Entity* e);

// A fine path to the entity's current waypoint around what `avoids` names; the waypoint becomes its first
// point. False when the search found none (the waypoint stays).
bool PlanFinePath(Entity* e, FineAvoids avoids = FINE_ROUND_UNITS_AND_GROUND);
