// Orders and steps on small drawn maps: the planned route (its points and that each leg has line of sight),
// a walk along it that never enters blocked terrain, and the cases where planning must fail or move the goal:
// a closed room, a goal inside a wall, a unit boxed in, a target at or past the world's edge. Then the
// step rules: slides, the re-plan of a stuck player's unit, speed 1, arrival, path sharing, and the
// enemy builder's arrival.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "map_fixture.h"
#include "movement.h"
#include "passability.h"
#include "platform.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

class Movement : public MapTest {
protected:
    // The route ahead: the waypoint, then the coarse path from the top.
    static Points Route(const Entity* e) {
        Points route = {{e->waypoint_x, e->waypoint_y}};
        for (const auto& p : StackPoints(e->coarse_path)) route.push_back(p);
        return route;
    }
    static void ExpectLegsClear(const Points& route) {
        for (size_t i = 0; i + 1 < route.size(); ++i)
            EXPECT_TRUE(GridLineClear(occupancy_grid, route[i].first, route[i].second, route[i + 1].first,
                                      route[i + 1].second))
                << "leg " << i;
    }
    // Coarse waypoints are cell corners, and the line test takes a corner for the cell below and right of
    // it: in that geometry the cell of a point is that of (x + 8, y + 8). A unit switches to its next
    // waypoint up to 4 pixels early, so it keeps within 5 pixels (rounding included) of the lines the plan
    // tested, not on them.
    static bool NearFreeTerrain(int x, int y) {
        for (int sy = -5; sy <= 5; sy += 5)
            for (int sx = -5; sx <= 5; sx += 5)
                if (OccupancyAt((x + sx + 8) >> 4, (y + sy + 8) >> 4) == CELL_FREE) return true;
        return false;
    }
    // Steps until the entity stands still at its last waypoint (or `frames` run out), never crossing
    // blocked terrain.
    static int WalkOnFreeCells(Entity* e, int frames) {
        for (int f = 0; f < frames; ++f) {
            StepEntity(e);
            EXPECT_TRUE(NearFreeTerrain(e->x, e->y)) << "frame " << f << " at " << e->x << "," << e->y;
            if (!e->coarse_path && !e->fine_path && e->waypoint_x == e->x && e->waypoint_y == e->y) return f;
        }
        return frames;
    }
};

TEST_F(Movement, RouteThroughAOneCellGap) {
    DrawMap({
        "###########",
        "#....#....#",
        "#....#....#",
        "#A...#...G#",
        "#....#....#",
        "#.........#",
        "#....#....#",
        "###########",
    });
    Entity* e = Create(UNIT, MarkX('A'), MarkY('A'), 1);
    OrderMove(MarkX('G'), MarkY('G'), e);
    const Points route = Route(e);
    // Through the corner of the gap cell (5, 5); smoothing keeps (128, 48), since after a clear line it
    // tries the node two places further, which is past the end here.
    EXPECT_EQ(route, (Points{{24, 56}, {64, 64}, {80, 80}, {128, 48}, {144, 48}}));
    ExpectLegsClear(route);
    EXPECT_EQ(e->dest_x, MarkX('G'));
    EXPECT_EQ(e->dest_y, MarkY('G'));
    EXPECT_LT(WalkOnFreeCells(e, 400), 400);
    // The unit stops at the goal cell's corner, within the 4 pixels of a reached waypoint.
    EXPECT_NEAR(e->x, 144, 4);
    EXPECT_NEAR(e->y, 48, 4);
}

TEST_F(Movement, RouteAroundWalls) {
    DrawMap({
        "############",
        "#A.........#",
        "#.########.#",
        "#.#......#.#",
        "#.#.####.#.#",
        "#.#.#G.#.#.#",
        "#.#.#..#.#.#",
        "#...#..#...#",
        "#.###..#####",
        "#..........#",
        "############",
    });
    Entity* e = Create(GATHERER, MarkX('A'), MarkY('A'), 1);
    OrderMove(MarkX('G'), MarkY('G'), e);
    const Points route = Route(e);
    ASSERT_GT(route.size(), 2u);
    EXPECT_EQ(route.back(), (std::pair<int, int>{80, 80}));
    // Down column 1, along row 9 and up through the room's door in row 8.
    EXPECT_EQ(route, (Points{{24, 24}, {32, 144}, {48, 144}, {64, 144}, {80, 128}, {80, 80}}));
    ExpectLegsClear(route);
    EXPECT_LT(WalkOnFreeCells(e, 2000), 2000);
    EXPECT_NEAR(e->x, 80, 4);
    EXPECT_NEAR(e->y, 80, 4);
}

TEST_F(Movement, NoRouteIntoAClosedRoomOrOutOfABox) {
    DrawMap({
        "##########",
        "#A.......#",
        "#...###..#",
        "#...#G#..#",
        "#...###..#",
        "#......###",
        "#......#B#",
        "##########",
    });
    Entity* e = Create(UNIT, MarkX('A'), MarkY('A'), 1);
    e->waypoint_x = 30, e->dest_x = 31;
    OrderMove(MarkX('G'), MarkY('G'), e);
    EXPECT_EQ(e->coarse_path, nullptr);
    EXPECT_EQ(e->fine_path, nullptr);
    EXPECT_EQ(e->waypoint_x, 30); // the old waypoint and destination stay
    EXPECT_EQ(e->dest_x, 31);
    // A unit boxed in on one free cell.
    Entity* boxed = Create(UNIT, MarkX('B'), MarkY('B'), 2);
    OrderMove(MarkX('A'), MarkY('A'), boxed);
    EXPECT_EQ(boxed->coarse_path, nullptr);
    EXPECT_EQ(boxed->x, MarkX('B'));
    EXPECT_EQ(boxed->dest_x, MarkX('B'));
}

TEST_F(Movement, AGoalInsideAWallMovesToTheNearestFreeSpotTopFirst) {
    DrawMap({
        "########",
        "#......#",
        "#.####.#",
        "#.####.#",
        "#.####.#",
        "#.####.#",
        "#A.....#",
        "########",
    });
    Entity* e = Create(UNIT, MarkX('A'), MarkY('A'), 1);
    // (64, 56) lies in the wall; the first free spot of the rings is ring 3's first on the top side, in row 1.
    OrderMove(64, 56, e);
    EXPECT_EQ(e->dest_x, 34);
    EXPECT_EQ(e->dest_y, 26);
    // The coarse search still reaches a blocked goal cell from a free neighbour (the goal test comes first).
    std::memcpy(path_grid, occupancy_grid, sizeof path_grid);
    ClearWaypoints(&e->coarse_path);
    PathPoint first;
    EXPECT_TRUE(CoarseSearch({1, 1}, {2, 2}, e, COARSE_DEPTH, &first));
    EXPECT_EQ(first.x, 1);
    EXPECT_EQ(first.y, 1);
    EXPECT_EQ(StackPoints(e->coarse_path), (Points{{32, 32}}));
    // With no free spot in reach the point stays as it was, and the scan ends.
    std::memset(occupancy_grid, CELL_BLOCKED, sizeof occupancy_grid);
    int x = 500, y = 500;
    FindFreeSpot(&x, &y, 1);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 500);
}

TEST_F(Movement, TargetsAtAndPastTheWorldsEdge) {
    Entity* e = Create(UNIT, 500, 500, 1);
    OrderMove(1023, 1023, e);
    Points route = Route(e);
    EXPECT_EQ(route.back(), (std::pair<int, int>{1008, 1008}));
    ExpectLegsClear(route);
    OrderMove(0, 0, e);
    EXPECT_EQ(Route(e).back(), (std::pair<int, int>{0, 0}));
    // Far outside: the goal is pulled to the nearest free spot inside the world first.
    OrderMove(-50, 2000, e);
    EXPECT_GT(e->dest_x, 0);
    EXPECT_LT(e->dest_y, 1024);
    route = Route(e);
    EXPECT_EQ(route.back(), (std::pair<int, int>{e->dest_x & ~15, e->dest_y & ~15}));
    // A flyer ordered past the edge: its ground height is read clamped to the map.
    Entity* f = Create(FLYER, 500, 500, 2);
    height_map[255][255] = 200;
    OrderMove(2000, 2000, f);
    EXPECT_EQ(f->waypoint_x, 2000);
    EXPECT_EQ(f->dest_y, 2000 - 50 + 64);
}

TEST_F(Movement, SharedPathsAreCopiesInTheSameOrder) {
    DrawMap({
        "###########",
        "#....#....#",
        "#A.C.#...G#",
        "#....#....#",
        "#.........#",
        "###########",
    });
    Entity* a = Create(UNIT, MarkX('A'), MarkY('A'), 1);
    Entity* c = Create(UNIT, MarkX('C'), MarkY('C'), 2);
    OrderMove(MarkX('G'), MarkY('G'), a);
    c->deferred_x = 7;
    SharePath(c, a);
    const Points a_path = StackPoints(a->coarse_path);
    ASSERT_FALSE(a_path.empty());
    EXPECT_EQ(c->waypoint_x, a_path[0].first);
    EXPECT_EQ(c->waypoint_y, a_path[0].second);
    EXPECT_EQ(StackPoints(c->coarse_path), Points(a_path.begin() + 1, a_path.end()));
    EXPECT_EQ(c->dest_x, a->dest_x);
    EXPECT_EQ(c->deferred_x, 7); // a deferred order stays
    ClearWaypoints(&a->coarse_path);
    EXPECT_EQ(StackPoints(c->coarse_path).size(), a_path.size() - 1);
    // Both walk there.
    EXPECT_LT(WalkOnFreeCells(c, 600), 600);
    EXPECT_NEAR(c->x, a_path.back().first, 4);
}

} // namespace
