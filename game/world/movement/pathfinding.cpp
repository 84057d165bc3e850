// Both searches are one depth-first walk (DepthFirst below) on an explicit stack of frames, each frame a
// point with its eight directions in preference order and the index of the one being tried. A route is
// reported the way a recursion would unwind it. Both push every point of the route, the nearest on top:
// recording only the turns (a frame whose child succeeded through a direction other than its first pushing
// the child's result and reporting its own point) would leave straight legs from one recorded turn to the
// next that cut through the walls and units the route went round; smoothing then keeps only the corners a
// line of sight needs. The walk keeps the shape of a recursion with turns recorded (DepthFirst's
// every_step), should a search want it. Every entered cell is marked for the whole search, which bounds a
// search by the number of cells. Before a search the entity list is condensed into what the search tests
// (building corners for the coarse one, unit and building boxes for the fine one); the list does not change
// while a search runs, so the results are those of testing the list itself.
#include "game/world/movement/pathfinding.h"

#include <algorithm>

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/runtime/helpers.h"
#include "game/world/movement/movement.h"
#include "game/world/movement/passability.h"
#include "game/world/sim/entity.h"
#include "game/world/sim/entity_index.h"

uint8_t path_grid[GRID_CELLS][GRID_CELLS];
uint8_t visited_grid[VISITED_CELLS * VISITED_CELLS];

const int8_t direction_step[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};

namespace {

const int8_t direction_order[8][8] = {
    {0, 1, 7, 2, 6, 3, 5, 4}, {1, 0, 2, 7, 3, 4, 6, 5}, {2, 3, 1, 4, 5, 0, 7, 6}, {3, 4, 2, 6, 5, 1, 0, 7},
    {4, 3, 5, 6, 0, 1, 7, 2}, {5, 6, 4, 3, 7, 0, 2, 1}, {6, 5, 7, 4, 0, 1, 3, 2}, {7, 6, 0, 1, 5, 4, 2, 3},
};

uint8_t GridAt(const uint8_t grid[GRID_CELLS][GRID_CELLS], int cx, int cy) {
    return InGrid(cx, cy) ? grid[cy][cx] : CELL_BLOCKED;
}

struct Frame {
    PathPoint p;
    int depth;
    int count;
    int next; // index of the next direction to try
    int dirs[8];
};

std::vector<Frame> frames; // reused by every search (the game runs on one thread)

// One depth-first search. Search supplies: PathPoint goal; int scale (pixels per step); bool every_step
// (record every point of the route, not only the turns); bool AtGoal(p); bool Enter(p, depth) (the cell
// tests, marking the cell when they pass); void Push(p).
template <class Search> bool DepthFirst(Search& s, PathPoint start, int depth, PathPoint* first) {
    frames.clear();
    // 0 failed, 1 reached the goal, 2 opened a frame.
    auto open = [&](PathPoint p, int d) {
        if (s.AtGoal(p)) return 1;
        if (!s.Enter(p, d)) return 0;
        Frame f;
        f.p = p;
        f.depth = d;
        f.next = 0;
        f.count = DirectionOrder(p.x, p.y, s.goal.x, s.goal.y, f.dirs);
        frames.push_back(f);
        return 2;
    };
    int state = open(start, depth);
    if (state == 1) {
        *first = start;
        return true;
    }
    while (!frames.empty()) {
        Frame& f = frames.back();
        if (f.next >= f.count) {
            frames.pop_back();
            continue;
        }
        const int dir = f.dirs[f.next++];
        const PathPoint q = {f.p.x + s.scale * direction_step[dir][0],
                             f.p.y + s.scale * direction_step[dir][1]};
        state = open(q, f.depth - 1); // may grow `frames`: `f` is not used past here
        if (state != 1) continue;
        // Unwind: each frame that reached its child through a later direction records the child's result.
        PathPoint r = q;
        while (!frames.empty()) {
            const Frame& g = frames.back();
            if (s.every_step || g.next - 1 > 0) {
                s.Push(r);
                r = g.p;
            }
            frames.pop_back();
        }
        *first = r;
        return true;
    }
    return false;
}

struct Coarse {
    PathPoint goal;
    int scale = 1;
    // Every cell of the route is recorded, not only the turns: the leg from a turn to the next recorded
    // point would otherwise run straight past the cells the route went round.
    bool every_step = true;
    Entity* e;
    // Cells whose corner (16 cx, 16 cy) lies in some building's box.
    uint8_t in_building[GRID_CELLS][GRID_CELLS];

    // The box's cells, walked only where they lie in the grid (a box may be larger than the map).
    void MarkBuilding(const Entity* b) {
        const int s = b->size;
        const int cy0 = std::max((b->y - s) / CELL_PIXELS - 1, 0);
        const int cy1 = std::min((b->y + s) / CELL_PIXELS + 1, GRID_CELLS - 1);
        const int cx0 = std::max((b->x - s) / CELL_PIXELS - 1, 0);
        const int cx1 = std::min((b->x + s) / CELL_PIXELS + 1, GRID_CELLS - 1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                if (std::abs(CELL_PIXELS * cx - b->x) <= s && std::abs(CELL_PIXELS * cy - b->y) <= s)
                    in_building[cy][cx] = 1;
    }
    void MarkBuildings() {
        std::memset(in_building, 0, sizeof in_building);
        if (IndexArmed()) {
            // Only the buildings, wherever they stand.
            IndexVisit(ALL_BUILDINGS, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, [&](const Entity* b) {
                MarkBuilding(b);
                return false;
            });
            return;
        }
        for (const Entity* b = mission.entity_list; b; b = b->next)
            if (b->isbuilding) MarkBuilding(b);
    }
    bool AtGoal(PathPoint c) const { return c.x == goal.x && c.y == goal.y; }
    bool Enter(PathPoint c, int depth) {
        if (!InGrid(c.x, c.y) || path_grid[c.y][c.x] != CELL_FREE || depth <= 0 || in_building[c.y][c.x])
            return false;
        path_grid[c.y][c.x] = 0;
        ++entered;
        return true;
    }
    void Push(PathPoint r) { PushWaypoint(&e->coarse_path, CELL_PIXELS * r.x, CELL_PIXELS * r.y, -1); }

    int entered = 0; // cells entered by this search
};

Coarse coarse_search; // 4 KB of building marks: kept out of the stack

struct Box {
    int x, y, half;
};

struct Fine {
    PathPoint goal;
    int scale = FINE_STEP;
    // Every point of the route, as for the coarse search: a straight leg from one turn to the next would cut
    // the detour step a turn took round a unit or a wall. Smoothing keeps what a line of sight needs.
    bool every_step = true;
    Entity* e;
    PathPoint start;
    bool all_free = false;      // a projectile steps anywhere
    std::vector<Box> units;     // the boxes IsPathStepFree tests for a ground mover
    std::vector<Box> buildings; // the boxes IsClearOfBuildings tests (no margin)

    void CollectUnits(FineAvoids avoids) {
        units.clear();
        buildings.clear();
        all_free = e->id == PROJECTILE_ID;
        for (const Entity* o = mission.entity_list; o; o = o->next) {
            if (o->isbuilding) buildings.push_back({o->x, o->y, o->size});
            if (avoids == FINE_ROUND_GROUND || o->id == e->id || o->flying || o->isbuilding || o->isanim ||
                o->id == NEUTRAL_ID || o->id == PROJECTILE_ID)
                continue;
            units.push_back({o->x, o->y, o->size + 5});
        }
    }
    // Near the goal, and for a ground mover on free ground (the route's end is where it will stand).
    bool AtGoal(PathPoint p) const {
        return std::abs(p.x - goal.x) <= FINE_STEP && std::abs(p.y - goal.y) <= FINE_STEP && OnGround(p);
    }
    bool OnGround(PathPoint p) const {
        if (all_free || e->flying || (p.x == start.x && p.y == start.y)) return true;
        return OccupancyAt(p.x >> 4, p.y >> 4) == CELL_FREE && !InAny(buildings, p);
    }
    static bool InAny(const std::vector<Box>& boxes, PathPoint p) {
        for (const Box& b : boxes)
            if (std::abs(p.x - b.x) <= b.half && std::abs(p.y - b.y) <= b.half) return true;
        return false;
    }
    // Free of other units, and for a ground mover on free ground (the start excepted: a unit on rock or in
    // a building plans its way out).
    bool StepFree(PathPoint p) const {
        if (all_free) return true;
        return !InAny(units, p) && OnGround(p);
    }
    bool Enter(PathPoint p, int depth) {
        // The cheap tests first; all must pass, so their order does not change the result.
        if (p.x < 0 || p.x >= WORLD_SIZE || p.y < 0 || p.y >= WORLD_SIZE || depth <= 0) return false;
        uint8_t& cell = visited_grid[(p.y >> 3) * VISITED_CELLS + (p.x >> 3)];
        if (cell != 0xFF || !StepFree(p)) return false;
        cell = 0;
        return true;
    }
    void Push(PathPoint r) { PushWaypoint(&e->fine_path, r.x, r.y, -1); }
};

} // namespace

namespace {

constexpr int DISTANCE_SPAN = 16384; // Distance squares its arguments: beyond this they would overflow

bool BeyondSpan(int dx, int dy) {
    return dx > DISTANCE_SPAN || dx < -DISTANCE_SPAN || dy > DISTANCE_SPAN || dy < -DISTANCE_SPAN;
}

} // namespace

int WideDistance(int dx, int dy) {
    int shift = 0;
    while (BeyondSpan(dx, dy)) {
        dx /= 2;
        dy /= 2;
        ++shift;
    }
    const long long d = static_cast<long long>(Distance(dx, dy)) << shift;
    return d > (1 << 30) ? (1 << 30) : static_cast<int>(d);
}

int DirectionOf(int dx, int dy) {
    if (dx == 0 && dy == 0) return NO_DIRECTION;
    while (BeyondSpan(dx, dy)) { // only the ratio matters
        dx /= 2;
        dy /= 2;
    }
    int d = Distance(dx, dy);
    if (d == 0) d = 1;
    const int ux = 5 * dx / d, uy = 5 * dy / d;
    const bool small_x = ux >= -1 && ux <= 1, small_y = uy >= -1 && uy <= 1;
    if (uy >= 4 && small_x) return 0;
    if (uy <= -4 && small_x) return 4;
    if (ux >= 4 && small_y) return 2;
    if (ux <= -4 && small_y) return 6;
    if (ux > 1 && uy > 1) return 1;
    if (ux < 1 && uy < 1) return 5;
    if (ux > 1 && uy < 1) return 3;
    if (ux < 1 && uy > 1) return 7;
    return NO_DIRECTION;
}

int DirectionOrder(int x0, int y0, int x1, int y1, int out[8]) {
    const int primary = DirectionOf(x1 - x0, y1 - y0);
    if (primary == NO_DIRECTION) return 0;
    for (int i = 0; i < 8; ++i) out[i] = direction_order[primary][i];
    return 8;
}

bool GridLineClear(const uint8_t grid[GRID_CELLS][GRID_CELLS], int x0, int y0, int x1, int y1) {
    const int big_dx = std::abs(x1 - x0), big_dy = std::abs(y1 - y0);
    // Walk along the longer axis (a) from the end with the smaller cell on it; the other axis (b) moves one
    // cell toward the far end's cell (toward smaller cells when both are equal) whenever the pixel-sized
    // error says so.
    const bool along_x = big_dy <= big_dx;
    int a0 = (along_x ? x0 : y0) >> 4, b0 = (along_x ? y0 : x0) >> 4;
    int a1 = (along_x ? x1 : y1) >> 4, b1 = (along_x ? y1 : x1) >> 4;
    const int da = along_x ? big_dx : big_dy, db = along_x ? big_dy : big_dx;
    if (a1 < a0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    auto free_at = [&](int a, int b) {
        return (along_x ? GridAt(grid, a, b) : GridAt(grid, b, a)) == CELL_FREE;
    };
    const int b_step = b1 > b0 ? 1 : -1;
    int e = 2 * db - da;
    int a = a0, b = b0;
    if (!free_at(a, b)) return false;
    while (a < a1) {
        ++a;
        if (e < 0) {
            e += 2 * db;
        } else {
            b += b_step;
            e += 2 * (db - da);
        }
        if (!free_at(a, b)) return false;
    }
    return free_at(a1, b1);
}

bool CoarseSearch(PathPoint start, PathPoint goal, Entity* e, int depth, PathPoint* first) {
    Coarse& s = coarse_search;
    s.goal = goal;
    s.e = e;
    s.entered = 0;
    s.MarkBuildings();
    return DepthFirst(s, start, depth, first);
}

int LastCoarseSearchCells() {
    return coarse_search.entered;
}

bool FineSearch(PathPoint start, PathPoint goal, Entity* e, int depth, PathPoint* first, FineAvoids avoids) {
    static Fine s;
    s.goal = goal;
    s.e = e;
    s.start = start;
    s.CollectUnits(avoids);
    return DepthFirst(s, start, depth, first);
}

void SmoothPath(Waypoint** head, const uint8_t grid[GRID_CELLS][GRID_CELLS]) {
    for (Waypoint* n = *head; n; n = n->next) {
        Waypoint* c = n->next;
        while (c) {
            if (GridLineClear(grid, n->x, n->y, c->x, c->y)) {
                // Release the nodes between n and c.
                while (n->next != c) {
                    Waypoint* gone = n->next;
                    n->next = gone->next;
                    delete gone;
                }
                c = c->next ? c->next->next : nullptr;
            } else {
                c = c->next;
            }
        }
    }
}

void SmoothCoarsePath(Entity* e) {
    SmoothPath(&e->coarse_path, terrain.occupancy_grid);
}

void SmoothFinePath(Entity* e) {
    SmoothPath(&e->fine_path, path_grid);
}

namespace {

void MarkBox(int x, int y, int half) {
    const int cx0 = std::max((x - half) >> 4, 0), cx1 = std::min((x + half) >> 4, GRID_CELLS - 1);
    const int cy0 = std::max((y - half) >> 4, 0), cy1 = std::min((y + half) >> 4, GRID_CELLS - 1);
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) path_grid[cy][cx] = 0;
}

// path_grid as the ground mover `e` may cross it in a straight line: the occupancy grid's free cells, less
// every cell that some building's box reaches into and every cell of the boxes of the units the fine search
// went round (if it went round units).
void MarkGroundCells(const Entity* e, FineAvoids avoids) {
    for (int cy = 0; cy < GRID_CELLS; ++cy)
        for (int cx = 0; cx < GRID_CELLS; ++cx)
            path_grid[cy][cx] = terrain.occupancy_grid[cy][cx] == CELL_FREE ? CELL_FREE : 0;
    for (const Entity* o = mission.entity_list; o; o = o->next) {
        if (o->isbuilding)
            MarkBox(o->x, o->y, o->size);
        else if (avoids == FINE_ROUND_UNITS_AND_GROUND && o->id != e->id && !o->flying && !o->isanim &&
                 o->id != NEUTRAL_ID && o->id != PROJECTILE_ID)
            MarkBox(o->x, o->y, o->size + 5);
    }
}

} // namespace

bool PlanFinePath(Entity* e, FineAvoids avoids) {
    // 1. A fresh search toward the waypoint.
    ClearWaypoints(&e->fine_path);
    std::memset(visited_grid, 0xFF, sizeof visited_grid);
    e->leg_goal_x = e->waypoint_x;
    e->leg_goal_y = e->waypoint_y;
    // 2. Search.
    PathPoint first;
    const int depth = e->cangather ? FINE_DEPTH_GATHERER : FINE_DEPTH;
    const bool found = FineSearch({e->x, e->y}, {e->waypoint_x, e->waypoint_y}, e, depth, &first, avoids);
    if (found) {
        // 3. Straighten around the other entities' cells (and, for a ground mover, the blocked cells and
        //    every cell that a building's box or a unit's box in its way reaches: the search went round
        //    those boxes, and a straight line must not cut through them) and head for the first point.
        PushWaypoint(&e->fine_path, first.x, first.y, -1);
        if (e->flying)
            std::memset(path_grid, CELL_FREE, sizeof path_grid);
        else
            MarkGroundCells(e, avoids);
        for (const Entity* o = mission.entity_list; o; o = o->next)
            if (o != e && InGrid(o->x >> 4, o->y >> 4) &&
                (avoids == FINE_ROUND_UNITS_AND_GROUND || o->isbuilding))
                path_grid[o->y >> 4][o->x >> 4] = 0;
        SmoothFinePath(e);
        if (e->fine_path) PopWaypoint(&e->fine_path, &e->waypoint_x, &e->waypoint_y);
    }
    // 4.
    FaceWaypoint(e);
    return found;
}
