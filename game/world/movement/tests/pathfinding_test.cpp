// Path finding: the direction rules and their preference table, the line test as a table of lines over a
// drawn map, and the two searches against a plain recursive reference on random maps (same result, same
// pushed points, same cells entered), so the explicit stacks keep the expansion order; the fine search's
// maps hold rock and buildings beside the units.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/runtime/helpers.h"
#include "game/world/movement/passability.h"
#include "game/world/tests/map_fixture.h"

namespace {

using PathfindingTest = MapTest;

TEST_F(PathfindingTest, VectorsMapToTheEightDirections) {
    const struct {
        int dx, dy, dir;
    } cases[] = {
        {0, 5, 0},
        {5, 5, 1},
        {5, 0, 2},
        {5, -5, 3},
        {0, -5, 4},
        {-5, -5, 5},
        {-5, 0, 6},
        {-5, 5, 7},
        {1, 5, 0},
        {2, 5, 1},
        {-2, 5, 7},
        {1, 1, 1},
        {3, -1, 2},
        {10, -3, 2},
        {10, -4, 3},
        {-1, -1, 5},
        {0, 1, 0},
        {-1, 0, 6},
        {0, -1, 4},
        {1, 0, 2},
        {1023, 1, 2},
        {-3, -1023, 4},
        {0, 0, NO_DIRECTION},
    };
    for (const auto& c : cases) EXPECT_EQ(DirectionOf(c.dx, c.dy), c.dir) << c.dx << "," << c.dy;
    // Vectors far outside the world keep their direction and a distance without overflow.
    EXPECT_EQ(DirectionOf(1 << 30, 1 << 30), 1);
    EXPECT_EQ(DirectionOf(-2000000000, 5), 6);
    EXPECT_EQ(WideDistance(3, 4), 5);
    EXPECT_EQ(WideDistance(1000, 0), 1000);
    EXPECT_EQ(WideDistance(100000, 0), 100000);
    EXPECT_EQ(WideDistance(2000000000, -2000000000), 1 << 30);
    // Every other vector of the world's extent has a direction, and it points the right way.
    for (int dy = -200; dy <= 200; ++dy) {
        for (int dx = -200; dx <= 200; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const int d = DirectionOf(dx, dy);
            ASSERT_NE(d, NO_DIRECTION) << dx << "," << dy;
            EXPECT_GE(direction_step[d][0] * dx + direction_step[d][1] * dy, 0) << dx << "," << dy;
        }
    }
}

TEST_F(PathfindingTest, SearchOrderStartsWithThePrimaryAndCoversAllEight) {
    const int expected[8][8] = {
        {0, 1, 7, 2, 6, 3, 5, 4}, {1, 0, 2, 7, 3, 4, 6, 5}, {2, 3, 1, 4, 5, 0, 7, 6},
        {3, 4, 2, 6, 5, 1, 0, 7}, {4, 3, 5, 6, 0, 1, 7, 2}, {5, 6, 4, 3, 7, 0, 2, 1},
        {6, 5, 7, 4, 0, 1, 3, 2}, {7, 6, 0, 1, 5, 4, 2, 3},
    };
    for (int d = 0; d < 8; ++d) {
        int order[8];
        ASSERT_EQ(
            DirectionOrder(100, 100, 100 + 7 * direction_step[d][0], 100 + 7 * direction_step[d][1], order),
            8);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(order[i], expected[d][i]) << d << " " << i;
    }
    int order[8];
    EXPECT_EQ(DirectionOrder(3, 3, 3, 3, order), 0);
}

TEST_F(PathfindingTest, LineTestWalksTheCellsOfTheLine) {
    DrawMap({
        "........",
        "...#....",
        "........",
        "........",
        "########",
        "........",
    });
    const struct {
        int x0, y0, x1, y1;
        bool clear;
    } cases[] = {
        {8, 8, 120, 8, true},    // along a free row
        {8, 24, 120, 24, false}, // through the wall cell
        {120, 24, 8, 24, false}, // the same backwards
        {8, 8, 8, 56, true},     // down a free column
        {56, 8, 56, 40, false},  // down the wall's column
        {0, 0, 63, 63, true},    // the diagonal misses the wall
        {0, 48, 48, 0, true},    // the other diagonal
        {48, 0, 0, 48, true},    //
        {40, 8, 72, 40, false},  // a diagonal through (3, 1)
        {8, 8, 8, 8, true},      // one cell
        {8, 56, 120, 60, true},  // a slight slope inside one free row
        {-10, 8, 50, 8, false},  // starts left of the grid
        {8, 8, 8, -1, false},    // ends above it
        {8, 88, 8, 100, false},  // inside the drawing's blocked surround
        {8, 80, 120, 88, false}, // row 5 is free, but the walk leans toward row 4 at equal rows
        {8, 88, 120, 80, false}, //
        {8, 80, 120, 80, true},  // exactly level: no lean
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridLineClear(terrain.occupancy_grid, c.x0, c.y0, c.x1, c.y1), c.clear)
            << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
}

// The searches as plain recursions, the way they read before they were put on explicit stacks.
bool ReferenceCoarse(PathPoint c, PathPoint g, Entity* e, int depth, PathPoint* r) {
    if (c.x == g.x && c.y == g.y) {
        *r = c;
        return true;
    }
    if (!InGrid(c.x, c.y) || path_grid[c.y][c.x] != CELL_FREE || depth <= 0 ||
        !IsClearOfBuildings(16 * c.x, 16 * c.y))
        return false;
    path_grid[c.y][c.x] = 0;
    int dirs[8];
    const int n = DirectionOrder(c.x, c.y, g.x, g.y, dirs);
    for (int i = 0; i < n; ++i) {
        PathPoint q = {c.x + direction_step[dirs[i]][0], c.y + direction_step[dirs[i]][1]}, rr;
        if (ReferenceCoarse(q, g, e, depth - 1, &rr)) {
            // Every cell of the route is recorded.
            PushWaypoint(&e->coarse_path, 16 * rr.x, 16 * rr.y, -1);
            *r = c;
            return true;
        }
    }
    return false;
}

// Free ground for the fine search: the start is always (a unit on rock plans its way out).
bool OnGroundFor(const Entity* e, PathPoint p) {
    return (p.x == e->x && p.y == e->y) || OnFreeGround(p.x, p.y);
}

bool ReferenceFine(PathPoint p, PathPoint g, Entity* e, int depth, PathPoint* r) {
    if (std::abs(p.x - g.x) <= 10 && std::abs(p.y - g.y) <= 10 && OnGroundFor(e, p)) {
        *r = p;
        return true;
    }
    if (p.x < 0 || p.x > 1023 || p.y < 0 || p.y > 1023 || !IsPathStepFree(p.x, p.y, e->id, Mover::GROUND) ||
        !OnGroundFor(e, p) || depth <= 0)
        return false;
    uint8_t& cell = visited_grid[(p.y >> 3) * 128 + (p.x >> 3)];
    if (cell != 0xFF) return false;
    cell = 0;
    int dirs[8];
    const int n = DirectionOrder(p.x, p.y, g.x, g.y, dirs);
    for (int i = 0; i < n; ++i) {
        PathPoint q = {p.x + 10 * direction_step[dirs[i]][0], p.y + 10 * direction_step[dirs[i]][1]}, rr;
        if (ReferenceFine(q, g, e, depth - 1, &rr)) {
            // Every point of the route is recorded.
            PushWaypoint(&e->fine_path, rr.x, rr.y, -1);
            *r = p;
            return true;
        }
    }
    return false;
}

struct Lcg {
    uint32_t s;
    int Next(int n) {
        s = s * 1103515245u + 12345u;
        return static_cast<int>((s >> 16) % static_cast<uint32_t>(n));
    }
};

TEST_F(PathfindingTest, CoarseSearchMatchesTheRecursion) {
    int found = 0, turned = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        Lcg rng{seed};
        ResetEntityStore();
        const int density = 10 + rng.Next(35);
        for (int cy = 0; cy < GRID_CELLS; ++cy)
            for (int cx = 0; cx < GRID_CELLS; ++cx)
                terrain.occupancy_grid[cy][cx] = rng.Next(100) < density ? 0 : 0xFF;
        for (int i = rng.Next(6); i > 0; --i) Create(FACTORY, rng.Next(1024), rng.Next(1024), 1 + i);
        Entity* e = Create(UNIT, 8, 8, 100);
        const PathPoint start = {rng.Next(64), rng.Next(64)}, goal = {rng.Next(64), rng.Next(64)};
        const int depth = seed % 3 == 0 ? 40 : COARSE_DEPTH_GATHERER;

        std::memcpy(path_grid, terrain.occupancy_grid, sizeof path_grid);
        PathPoint ref_first = {-1, -1};
        const bool ref_ok = ReferenceCoarse(start, goal, e, depth, &ref_first);
        const auto ref_path = StackPoints(e->coarse_path);
        uint8_t ref_grid[GRID_CELLS][GRID_CELLS];
        std::memcpy(ref_grid, path_grid, sizeof ref_grid);
        ClearWaypoints(&e->coarse_path);

        std::memcpy(path_grid, terrain.occupancy_grid, sizeof path_grid);
        PathPoint first = {-1, -1};
        ASSERT_EQ(CoarseSearch(start, goal, e, depth, &first), ref_ok) << seed;
        EXPECT_EQ(StackPoints(e->coarse_path), ref_path) << seed;
        EXPECT_EQ(std::memcmp(path_grid, ref_grid, sizeof ref_grid), 0) << seed;
        if (ref_ok) {
            found += 1;
            turned += !ref_path.empty();
            EXPECT_EQ(first.x, ref_first.x) << seed;
            EXPECT_EQ(first.y, ref_first.y) << seed;
        }
    }
    EXPECT_GT(found, 10); // the cases are not all failures, nor all straight
    EXPECT_GT(turned, 5);
}

TEST_F(PathfindingTest, FineSearchMatchesTheRecursion) {
    int found = 0, turned = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        Lcg rng{seed};
        ResetEntityStore();
        Entity* e = Create(GATHERER, 200 + rng.Next(600), 200 + rng.Next(600), 1);
        for (int i = 10 + rng.Next(60); i > 0; --i)
            Create(UNIT, e->x - 150 + rng.Next(300), e->y - 150 + rng.Next(300), 2 + i);
        // Rock and a building or two near it (off its own cell).
        for (int i = 5 + rng.Next(20); i > 0; --i) {
            const int cx = (e->x - 150 + rng.Next(300)) >> 4, cy = (e->y - 150 + rng.Next(300)) >> 4;
            if (cx != e->x >> 4 || cy != e->y >> 4) terrain.occupancy_grid[cy][cx] = CELL_BLOCKED;
        }
        for (int i = rng.Next(3); i > 0; --i)
            Create(FACTORY, e->x - 150 + rng.Next(300), e->y - 150 + rng.Next(300), 200 + i);
        const PathPoint goal = {e->x - 120 + rng.Next(240), e->y - 120 + rng.Next(240)};
        const int depth = seed % 2 ? FINE_DEPTH : FINE_DEPTH_GATHERER;

        std::memset(visited_grid, 0xFF, sizeof visited_grid);
        PathPoint ref_first = {-1, -1};
        const bool ref_ok = ReferenceFine({e->x, e->y}, goal, e, depth, &ref_first);
        const auto ref_path = StackPoints(e->fine_path);
        std::vector<uint8_t> ref_visited(visited_grid, visited_grid + sizeof visited_grid);
        ClearWaypoints(&e->fine_path);

        std::memset(visited_grid, 0xFF, sizeof visited_grid);
        PathPoint first = {-1, -1};
        ASSERT_EQ(FineSearch({e->x, e->y}, goal, e, depth, &first), ref_ok) << seed;
        EXPECT_EQ(StackPoints(e->fine_path), ref_path) << seed;
        EXPECT_EQ(std::vector<uint8_t>(visited_grid, visited_grid + sizeof visited_grid), ref_visited)
            << seed;
        if (ref_ok) {
            found += 1;
            turned += !ref_path.empty();
            EXPECT_EQ(first.x, ref_first.x) << seed;
            EXPECT_EQ(first.y, ref_first.y) << seed;
        }
    }
    EXPECT_GT(found, 10);
    EXPECT_GT(turned, 5);
}

TEST_F(PathfindingTest, SmoothingDropsWhatALineOfSightSkips) {
    DrawMap({
        "........",
        "........",
        "..##....",
        "........",
    });
    // From the top: (0,0) then along the row to (48,0), down to (48,48) and back to (0,48). From (0,0) the
    // row is clear up to (48,0) (its middle nodes go), the walk then skips to two places further, (48,48),
    // whose diagonal crosses the wall, and then to (0,48), which is clear down column 0.
    Waypoint* head = nullptr;
    const int points[][2] = {{0, 48}, {48, 48}, {48, 16}, {48, 0}, {32, 0}, {16, 0}, {0, 0}};
    for (const auto& p : points) PushWaypoint(&head, p[0], p[1], -1);
    SmoothPath(&head, terrain.occupancy_grid);
    EXPECT_EQ(StackPoints(head), (std::vector<std::pair<int, int>>{{0, 0}, {0, 48}}));
    ClearWaypoints(&head);
}

} // namespace
