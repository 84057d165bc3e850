// Orders and steps on small drawn maps: the planned route (its points, that each leg has line of sight, and
// that it ends on the destination itself), a walk along it whose every step stays on free ground, and the
// cases where planning must fail or move the goal: a closed room, a goal inside a wall, a unit boxed in, a
// target at or past the world's edge. Then the step rules: slides, the re-plan of a stuck player's unit or
// its stop when it may not re-plan, speed 1, arrival, path sharing, and the enemy builder's arrival with its
// second payment. The scenes of whole orders among units and buildings are in movement_scenes_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/world/movement/movement.h"
#include "game/world/movement/passability.h"
#include "game/world/tests/map_fixture.h"
#include "platform/platform.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

class MovementTest : public MapTest {
protected:
    // The route ahead: the waypoint, then the coarse path from the top.
    static Points Route(const Entity* e) {
        Points route = {{e->waypoint_x, e->waypoint_y}};
        for (const auto& p : StackPoints(e->coarse_path)) route.push_back(p);
        return route;
    }
    static void ExpectLegsClear(const Points& route) {
        for (size_t i = 0; i + 1 < route.size(); ++i)
            EXPECT_TRUE(GridLineClear(terrain.occupancy_grid, route[i].first, route[i].second,
                                      route[i + 1].first, route[i + 1].second))
                << "leg " << i;
    }
    // Steps until the entity stands still at its last waypoint (or `frames` run out), every step on free
    // ground.
    static int WalkOnFreeCells(Entity* e, int frames) {
        for (int f = 0; f < frames; ++f) {
            StepEntity(e);
            EXPECT_TRUE(OnFreeGround(e->x, e->y)) << "frame " << f << " at " << e->x << "," << e->y;
            if (!e->coarse_path && !e->fine_path && e->waypoint_x == e->x && e->waypoint_y == e->y) return f;
        }
        return frames;
    }
    // A unit of `type` at the mark A ordered to the mark G: its route, line of sight on every leg, and a
    // walk that ends at the route's last point, the goal itself, within the 4 pixels of a reached waypoint.
    Entity* ExpectWalkedRoute(int type, const Points& expected) {
        Entity* e = Create(type, MarkX('A'), MarkY('A'), 1);
        OrderMove(MarkX('G'), MarkY('G'), e);
        const Points route = Route(e);
        EXPECT_EQ(route, expected);
        ExpectLegsClear(route);
        EXPECT_LT(WalkOnFreeCells(e, 2000), 2000);
        EXPECT_NEAR(e->x, expected.back().first, 4);
        EXPECT_NEAR(e->y, expected.back().second, 4);
        return e;
    }
};

TEST_F(MovementTest, RouteThroughAOneCellGap) {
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
    // Through the corner of the gap cell (5, 5); smoothing keeps (128, 48), since after a clear line it
    // tries the node two places further, which is past the end here; the goal takes the place of its cell's
    // corner, in sight of (128, 48).
    Entity* e = ExpectWalkedRoute(UNIT, {{24, 56}, {64, 64}, {80, 80}, {128, 48}, {152, 56}});
    EXPECT_EQ(e->dest_x, MarkX('G'));
    EXPECT_EQ(e->dest_y, MarkY('G'));
}

TEST_F(MovementTest, RouteAroundWalls) {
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
    // Down column 1, along row 9 and up through the room's door in row 8, to the goal from its cell's
    // corner (the line from (80, 128) to the goal leans into the wall).
    ExpectWalkedRoute(GATHERER, {{24, 24}, {32, 144}, {48, 144}, {64, 144}, {80, 128}, {80, 80}, {88, 88}});
}

TEST_F(MovementTest, NoRouteIntoAClosedRoomOrOutOfABox) {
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
    // A unit boxed in on one free cell is put on the free ground beside the box, and its route starts there:
    // no order would move it otherwise.
    Entity* boxed = Create(UNIT, MarkX('B'), MarkY('B'), 2);
    OrderMove(MarkX('A'), MarkY('A'), boxed);
    EXPECT_NE(boxed->coarse_path, nullptr);
    EXPECT_EQ(OccupancyAt(boxed->x >> 4, boxed->y >> 4), CELL_FREE);
    EXPECT_TRUE(std::abs(boxed->x - MarkX('B')) <= 32 && std::abs(boxed->y - MarkY('B')) <= 32)
        << boxed->x << "," << boxed->y;
    EXPECT_TRUE(std::abs(boxed->dest_x - MarkX('A')) <= 30 && std::abs(boxed->dest_y - MarkY('A')) <= 30)
        << boxed->dest_x << "," << boxed->dest_y; // beside the unit at A
}

TEST_F(MovementTest, AGoalInsideAWallMovesToTheNearestFreeSpotTopFirst) {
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
    // (64, 56) lies in the wall; the first free spot of the rings is ring 3's first on the top side, in
    // row 1.
    OrderMove(64, 56, e);
    EXPECT_EQ(e->dest_x, 34);
    EXPECT_EQ(e->dest_y, 26);
    // The coarse search still reaches a blocked goal cell from a free neighbour (the goal test comes first).
    std::memcpy(path_grid, terrain.occupancy_grid, sizeof path_grid);
    ClearWaypoints(&e->coarse_path);
    PathPoint first;
    EXPECT_TRUE(CoarseSearch({1, 1}, {2, 2}, e, COARSE_DEPTH, &first));
    EXPECT_EQ(first.x, 1);
    EXPECT_EQ(first.y, 1);
    EXPECT_EQ(StackPoints(e->coarse_path), (Points{{32, 32}}));
    // With no free spot in reach the point stays as it was, and the scan ends.
    std::memset(terrain.occupancy_grid, CELL_BLOCKED, sizeof terrain.occupancy_grid);
    int x = 500, y = 500;
    FindFreeSpot(&x, &y, 1);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 500);
}

TEST_F(MovementTest, TargetsAtAndPastTheWorldsEdge) {
    Entity* e = Create(UNIT, 500, 500, 1);
    OrderMove(1023, 1023, e);
    Points route = Route(e);
    EXPECT_EQ(route.back(), (std::pair<int, int>{1023, 1023}));
    ExpectLegsClear(route);
    OrderMove(0, 0, e);
    EXPECT_EQ(Route(e).back(), (std::pair<int, int>{0, 0}));
    // Far outside: the goal is pulled to the nearest free spot inside the world first.
    OrderMove(-50, 2000, e);
    EXPECT_GT(e->dest_x, 0);
    EXPECT_LT(e->dest_y, 1024);
    route = Route(e);
    EXPECT_EQ(route.back(), (std::pair<int, int>{e->dest_x, e->dest_y}));
    // A flyer ordered past the edge: its ground height is read clamped to the map.
    Entity* f = Create(FLYER, 500, 500, 2);
    terrain.height_map[255][255] = 200;
    OrderMove(2000, 2000, f);
    EXPECT_EQ(f->waypoint_x, 2000);
    EXPECT_EQ(f->dest_y, 2000 - 50 + 64);
}

TEST_F(MovementTest, SharedPathsAreCopiesInTheSameOrder) {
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

// A unit heading east at (x, y) toward a far waypoint.
Entity* Heading(Entity* e, int wx, int wy) {
    e->waypoint_x = e->dest_x = wx;
    e->waypoint_y = e->dest_y = wy;
    return e;
}

TEST_F(MovementTest, AStuckPlayersUnitReplansOnceAndWalksThroughAnEnemysNever) {
    for (const bool player : {true, false}) {
        ResetEntityStore();
        const uint32_t own = player ? 1 : 65000, other = player ? 65000 : 1;
        Entity* e = Heading(Create(UNIT, 100, 100, own), 300, 100);
        Create(UNIT, 111, 100, other);                  // ahead
        Create(UNIT, 100, 111, player ? other - 1 : 2); // below, where the slide would go
        int replanned_at = -1;
        for (int f = 0; f < 200 && replanned_at < 0; ++f) {
            StepEntity(e);
            if (e->replanned) replanned_at = f;
        }
        if (!player) {
            EXPECT_EQ(replanned_at, -1);
            EXPECT_EQ(e->ghost_move, 0);
            EXPECT_EQ(e->x, 100); // held up behind the other unit for good
            EXPECT_GT(e->stuck_frames, 150u);
            continue;
        }
        // The 51st frame without movement.
        EXPECT_EQ(replanned_at, static_cast<int>(REPLAN_AFTER_FRAMES));
        EXPECT_EQ(e->ghost_move, 1);
        EXPECT_EQ(e->stuck_frames, 0u);
        EXPECT_EQ(e->leg_goal_x, 300);
        for (int f = 0; f < 300 && !(e->x == e->waypoint_x && e->y == e->waypoint_y && !e->fine_path); ++f)
            StepEntity(e);
        // Through the units in its way, on free ground still, to the fine path's end within 10 pixels of the
        // waypoint.
        EXPECT_NEAR(e->x, 300, 14);
        EXPECT_EQ(e->ghost_move, 0);
    }
}

// A leg that runs into the inside corner of a wall, its waypoint far beyond the wall (out of the fine
// search's reach): the step, the edge steps and the slides are refused by the rock alone, with no unit in the
// way. A unit of either side plans its way again once it has been held for REPLAN_AFTER_FRAMES and walks
// round the wall to its destination; an enemy's waits while the frame's planning budget is spent.
TEST_F(MovementTest, AUnitHeldByTheGroundPlansItsWayAgainOnEitherSide) {
    const struct {
        uint32_t id;
        int budget_spent_frames; // frames from the one it would plan again in with no budget left
    } cases[] = {{1, 0}, {65000, 0}, {65000, 100}};
    for (const auto& c : cases) {
        DrawMap({
            "########################################",
            "#......................................#",
            "#.G....................................#",
            "#...............................######.#",
            "#...............................#......#",
            "#...............................#......#",
            "#...............................#......#",
            "#......................................#",
            "########################################",
        });
        ResetEntityStore();
        const std::string label = "unit " + std::to_string(c.id) + ", " +
                                  std::to_string(c.budget_spent_frames) + " frames without budget";
        Entity* e = Heading(Create(UNIT, 16 * 33, 16 * 4, c.id), MarkX('G'), MarkY('G'));
        // Held REPLAN_AFTER_FRAMES + 1 frames (the last plans again), and one more, at the first point of
        // the new route, where it stands.
        const int replan_frame = static_cast<int>(REPLAN_AFTER_FRAMES);
        const int hold = replan_frame + 2 + c.budget_spent_frames;
        int longest_still = 0, still = 0, frame = 0;
        for (; frame < 3000 && !AtRest(e); ++frame) {
            StartPathBudget();
            if (frame >= replan_frame && frame < replan_frame + c.budget_spent_frames)
                mission.path_planning.cells_spent = PATH_BUDGET_CELLS;
            const int x = e->x, y = e->y;
            StepEntity(e);
            EXPECT_TRUE(OnFreeGround(e->x, e->y)) << label << ": frame " << frame;
            still = e->x == x && e->y == y ? still + 1 : 0;
            longest_still = std::max(longest_still, still);
        }
        EXPECT_EQ(longest_still, hold) << label;
        EXPECT_TRUE(AtRest(e)) << label << ": at (" << e->x << "," << e->y << ") after " << frame
                               << " frames";
        EXPECT_LE(std::abs(e->x - MarkX('G')), 60) << label;
        EXPECT_LE(std::abs(e->y - MarkY('G')), 60) << label;
    }
}

// A step is speed * d / (Distance + 1) on each axis, so a straight run of a speed-2 unit gains 1 pixel a
// frame; speed 1 steps like speed 2 on every other frame.
TEST_F(MovementTest, SpeedOneMovesEveryOtherFrame) {
    Entity* e = Heading(Create(SLOW, 100, 100, 1), 200, 100);
    const int xs[] = {101, 101, 102, 102, 103};
    const int prev[] = {100, 100, 101, 101, 102};
    for (int f = 0; f < 5; ++f) {
        StepEntity(e);
        EXPECT_EQ(e->x, xs[f]) << f;
        EXPECT_EQ(e->prev_x, prev[f]) << f; // a still frame still counts as moving for the sprite
    }
    // Through a unit of the player's that stands still (as after a crossing), it moves every frame until
    // it stands clear, then every other frame again.
    ResetEntityStore();
    Create(UNIT, 104, 100, 2);
    e = Heading(Create(SLOW, 100, 100, 1), 200, 100);
    ASSERT_NE(UnitOnTopOf(e), nullptr);
    int still = 0;
    for (int f = 0; f < 30 && UnitOnTopOf(e); ++f) {
        const int x = e->x;
        StepEntity(e);
        still += e->x == x;
    }
    EXPECT_EQ(still, 0);
    EXPECT_EQ(UnitOnTopOf(e), nullptr) << e->x;
}

TEST_F(MovementTest, ArrivalToleranceHoldsOnlyWhenBlocked) {
    const struct {
        int type, dest_x;
        bool arrived;
    } cases[] = {
        {UNIT, 160, true},
        {UNIT, 161, false},
        {GATHERER, 130, true},
        {GATHERER, 131, false},
    };
    for (const auto& c : cases) {
        ResetEntityStore();
        Entity* e = Create(c.type, 100, 100, 1);
        e->dest_x = c.dest_x;
        e->dest_y = 100 - (c.dest_x - 100); // both axes at the same distance
        EXPECT_EQ(HasArrived(e), c.arrived) << c.type << " " << c.dest_x;
    }
    // Blocked within the tolerance: the unit tries no slide, but the frame counts as blocked; free: it goes
    // on to its waypoint.
    ResetEntityStore();
    Entity* e = Heading(Create(UNIT, 100, 100, 1), 130, 100);
    Create(UNIT, 111, 100, 65000);
    StepEntity(e);
    EXPECT_EQ(e->x, 100);
    EXPECT_EQ(e->waypoint_y, 100);
    EXPECT_EQ(e->stuck_frames, 1u);
    ResetEntityStore();
    e = Heading(Create(UNIT, 100, 100, 1), 130, 100);
    StepEntity(e);
    EXPECT_EQ(e->x, 101);
}

// A player's unit held up by a unit that stands still never waits for ever: once it has stood held up for
// REPLAN_AFTER_FRAMES frames it plans its leg again, walks it through the units in its way (on free ground)
// and reaches its goal. When the waypoint is taken (another unit stands there or heads
// there) it waits as long once more; then, when the waypoint is its destination, it goes to a free spot
// beside it (it ends beside the unit on its spot, not where it was held up), and when the taken waypoint lies
// short of its destination it stops where it is and shows as idle.
TEST_F(MovementTest, AUnitBlockedByAStandingUnitArrivesOrStops) {
    enum Outcome { ARRIVES, ENDS_BESIDE, STOPS };
    const struct {
        int dest_x;
        bool taken; // a standing unit's box covers the waypoint
        Outcome outcome;
    } cases[] = {{150, false, ARRIVES}, {400, false, ARRIVES}, {150, true, ENDS_BESIDE}, {400, true, STOPS}};
    for (const auto& c : cases) {
        ResetEntityStore();
        Entity* e = Heading(Create(UNIT, 100, 100, 1), c.dest_x, 100);
        e->waypoint_x = 150;           // the leg ahead ends at (150, 100)
        Create(UNIT, 111, 100, 65001); // idle, in the way (an enemy, which never steps aside)
        Create(UNIT, 100, 111, 65002); // where the slide would go
        if (c.taken) Create(UNIT, 155, 100, 65003);
        int frame = 0;
        for (; frame < 400 && !(e->x == e->waypoint_x && e->y == e->waypoint_y && !e->fine_path); ++frame)
            StepEntity(e);
        const std::string label = std::to_string(c.dest_x) + (c.taken ? " taken" : " free");
        ASSERT_LT(frame, 400) << label << ": still waiting";
        switch (c.outcome) {
        case ARRIVES:
            EXPECT_NEAR(e->x, 150, 14) << label; // the fine path ends within 10 of it, reached within 4
            break;
        case ENDS_BESIDE:
            // Off the other's box (half 10), within four rings of the taken spot.
            EXPECT_TRUE(std::abs(e->x - 155) > 10 || std::abs(e->y - 100) > 10) << label;
            EXPECT_LE(std::abs(e->dest_x - 150), 40) << label;
            EXPECT_LE(std::abs(e->dest_y - 100), 40) << label;
            EXPECT_NEAR(e->x, e->dest_x, 4) << label;
            EXPECT_NEAR(e->y, e->dest_y, 4) << label;
            break;
        case STOPS:
            EXPECT_EQ(frame, 2 * static_cast<int>(REPLAN_AFTER_FRAMES + 1)) << label;
            EXPECT_EQ(e->x, 100) << label;
            EXPECT_EQ(e->dest_x, 100) << label; // the order is over
            EXPECT_EQ(e->coarse_path, nullptr) << label;
            break;
        }
        EXPECT_EQ(e->ghost_move, 0) << label;
        EXPECT_EQ(e->stuck_frames, 0u) << label;
    }
}

// A leg through units waits behind a unit of the player's that moves on in its way, but not for ever: one
// that keeps moving without leaving the way (stepping aside from it and back, again and again) is gone
// through once the mover has waited REPLAN_AFTER_FRAMES.
TEST_F(MovementTest, ALegThroughUnitsWaitsBehindAMovingUnitButNotForEver) {
    Entity* e = Heading(Create(UNIT, 100, 100, 1), 200, 100);
    e->ghost_move = 1;
    Entity* b = Heading(Create(UNIT, 108, 100, 2), 300, 100); // heading the same way: not head on
    int past_at = -1;
    for (int f = 0; f < 300 && past_at < 0; ++f) {
        b->prev_x = b->x;
        b->x = b->x == 108 ? 109 : 108; // a step and back, every frame
        StepEntity(e);
        if (f < static_cast<int>(REPLAN_AFTER_FRAMES) - 1) {
            ASSERT_LE(e->x, 100) << "frame " << f << ": did not wait";
        }
        if (e->x > b->x + 10) past_at = f;
    }
    ASSERT_GE(past_at, 0) << "still waiting behind it";
    EXPECT_LE(past_at, static_cast<int>(REPLAN_AFTER_FRAMES) + 20);
    EXPECT_TRUE(OnFreeGround(e->x, e->y));
}

// A re-plan toward a waypoint that a unit of another order heads for is refused (the unit waits once more,
// then stops); one that only a member of its own order heads for goes ahead. A waypoint another unit stands
// on is passed over for the next node of the route.
TEST_F(MovementTest, AReplanIgnoresTheClaimsOfItsOwnOrderAndPassesOverATakenWaypoint) {
    const struct {
        bool mate, standing;
        int next; // the route's node after the waypoint, 0 none
        bool stops;
    } cases[] = {
        {false, false, 0, true}, {true, false, 0, false}, {false, true, 0, true}, {true, true, 300, false}};
    for (const auto& c : cases) {
        ResetEntityStore();
        Entity* e = Heading(Create(UNIT, 100, 100, 1), 400, 100);
        e->waypoint_x = 150;
        e->order_group = 5;
        if (c.next) PushWaypoint(&e->coarse_path, c.next, 100, -1);
        Create(UNIT, 111, 100, 65001); // in the way
        Create(UNIT, 100, 111, 65002); // where the slide would go
        Entity* other = Create(UNIT, c.standing ? 152 : 150, c.standing ? 100 : 400, 2);
        other->dest_x = 150, other->dest_y = 100; // heads for the waypoint
        other->waypoint_x = other->x, other->waypoint_y = other->y;
        other->order_group = c.mate ? 5 : 6;
        other->speed = 0; // it stays where it is
        for (int f = 0; f < 2 * static_cast<int>(REPLAN_AFTER_FRAMES + 1) && e->ghost_move == 0; ++f)
            StepEntity(e);
        const std::string label = std::string(c.mate ? "mate" : "stranger") + (c.standing ? " standing" : "");
        EXPECT_EQ(e->dest_x == 100 && e->coarse_path == nullptr, c.stops) << label;
        EXPECT_EQ(e->ghost_move == 1, !c.stops) << label;
        if (c.next) {
            EXPECT_EQ(e->leg_goal_x, c.next) << label;
        }
    }
}

// The step and the slides keep out of a building's cells and box; along its edge the unit goes on with a
// step on one axis; one standing inside steps out freely.
TEST_F(MovementTest, AStepNeverEntersABuildingAndGoesAlongItsEdge) {
    Create(FACTORY, 200, 200, 50); // box 184..216, cells 176..223
    Entity* e = Heading(Create(UNIT, 170, 120, 1), 230, 300);
    bool entered = false;
    int f = 0;
    for (; f < 300 && !(e->x == e->waypoint_x && e->y == e->waypoint_y); ++f) {
        StepEntity(e);
        entered = entered || InBuilding(e->x, e->y);
    }
    EXPECT_FALSE(entered);
    EXPECT_NEAR(e->x, 230, 4);
    EXPECT_NEAR(e->y, 300, 4);
    // Inside: out along its way, a step every frame.
    Entity* inside = Heading(Create(UNIT, 200, 205, 2), 300, 205);
    for (int k = 1; k <= 20; ++k) {
        StepEntity(inside);
        EXPECT_EQ(inside->x, 200 + k) << k;
    }
}

// An idle unit of the mover's side in its way steps aside, clear of the way ahead, and the mover passes; an
// idle member of the mover's own order is walked round instead, and so is one coming head on; a unit at work
// is not asked.
TEST_F(MovementTest, AnIdleUnitOfItsOwnSideMakesWay) {
    Entity* e = Heading(Create(UNIT, 100, 100, 1), 300, 100);
    Entity* idle = Create(UNIT, 111, 100, 2);
    StepEntity(e);
    EXPECT_FALSE(idle->waypoint_x == idle->x && idle->waypoint_y == idle->y);
    EXPECT_GT(std::abs(idle->waypoint_y - 100), 10); // off the way by more than its box
    for (int f = 0; f < 300; ++f) {
        StepEntity(e);
        StepEntity(idle);
    }
    EXPECT_NEAR(e->x, 300, 4);
    EXPECT_EQ(idle->x, idle->waypoint_x);
    EXPECT_EQ(idle->stuck_frames, 0u);
    // A member of its own order: walked round, where it stands.
    ResetEntityStore();
    e = Heading(Create(UNIT, 100, 100, 1), 300, 100);
    Entity* mate = Create(UNIT, 111, 100, 2);
    e->order_group = mate->order_group = 3;
    StepEntity(e);
    EXPECT_EQ(mate->waypoint_x, 111);
    EXPECT_EQ(e->ghost_move, 1);
    EXPECT_EQ(e->replanned, 1);
    for (int f = 0; f < 300; ++f) StepEntity(e);
    EXPECT_NEAR(e->x, 300, 4);
    EXPECT_EQ(e->ghost_move, 0);
    // Head on: two units heading for each other's places; the one that finds the other in its way walks
    // round it, and both get where they were going.
    ResetEntityStore();
    e = Heading(Create(UNIT, 100, 100, 1), 300, 100);
    Entity* oncoming = Heading(Create(UNIT, 111, 100, 2), -100, 100);
    StepEntity(e);
    EXPECT_EQ(e->ghost_move, 1);
    for (int f = 0; f < 300; ++f) {
        StepEntity(e);
        StepEntity(oncoming);
    }
    EXPECT_NEAR(e->x, 300, 4);
    EXPECT_LT(oncoming->x, 100); // past where the other set off
    // At work where it stands (fighting): not asked, walked round.
    ResetEntityStore();
    e = Heading(Create(UNIT, 100, 100, 1), 300, 100);
    Entity* busy = Create(UNIT, 111, 100, 2);
    busy->target_id = 65000;
    StepEntity(e);
    EXPECT_EQ(busy->waypoint_x, 111);
    EXPECT_EQ(e->ghost_move, 1);
    for (int f = 0; f < 300; ++f) StepEntity(e);
    EXPECT_NEAR(e->x, 300, 4);
}

TEST_F(MovementTest, BlockedUnitsSlideAroundTheBlocker) {
    // A blocker whose box (10 pixels) takes the next step; the slides and where they go.
    const struct {
        int wx, wy, bx, by;
        int x, y, waypoint_x, waypoint_y;
    } cases[] = {
        {100, 300, 100, 111, 100, 100, 110, 300},  // south: the waypoint shifts east
        {100, 20, 100, 89, 100, 100, 90, 20},      // north: west
        {300, 100, 111, 100, 100, 100, 300, 110},  // east: south
        {20, 100, 89, 100, 100, 100, 20, 90},      // west: north
        {300, -200, 110, 89, 102, 100, 300, -200}, // up and right: a step east
        {300, -200, 111, 108, 100, 98, 300, -200}, // east taken too: a step north
        {-200, 300, 89, 110, 100, 102, -200, 300}, // down and left: a step south
        {-200, 300, 109, 111, 98, 100, -200, 300}, // south taken too: a step west
        {100, 300, 105, 105, 100, 100, 100, 300},  // south with the east side taken: no slide
    };
    for (const auto& c : cases) {
        ResetEntityStore();
        Entity* e = Heading(Create(UNIT, 100, 100, 1), c.wx, c.wy);
        Create(UNIT, c.bx, c.by, 65000); // an enemy: one of its own side would step aside
        StepEntity(e);
        EXPECT_EQ(e->x, c.x) << c.wx << "," << c.wy;
        EXPECT_EQ(e->y, c.y) << c.wx << "," << c.wy;
        EXPECT_EQ(e->waypoint_x, c.waypoint_x) << c.wx << "," << c.wy;
        EXPECT_EQ(e->waypoint_y, c.waypoint_y) << c.wx << "," << c.wy;
    }
    // A gatherer remembers the waypoint it slid away from.
    ResetEntityStore();
    Entity* g = Heading(Create(GATHERER, 100, 100, 1), 100, 300);
    Create(UNIT, 100, 111, 65000);
    StepEntity(g);
    EXPECT_EQ(StackPoints(g->coarse_path), (Points{{100, 300}}));
    EXPECT_EQ(g->waypoint_x, 110);
    // An enemy gatherer never collides.
    ResetEntityStore();
    g = Heading(Create(GATHERER, 100, 100, 65000), 100, 300);
    Create(UNIT, 100, 104, 2);
    StepEntity(g);
    EXPECT_EQ(g->y, 101);
}

TEST_F(MovementTest, AUnitOnABlockedCellWalksOutToAFreeSpot) {
    DrawMap({
        "......",
        "..##..",
        "..##..",
        "......",
    });
    Entity* e = Create(UNIT, 40, 24, 1); // in the wall
    const int z = e->z;
    e->facing = 0;
    OrderMove(8, 56, e);
    EXPECT_EQ(e->ghost_move, 1);
    EXPECT_EQ(e->x, 40); // back where it stood, to walk out through the units in its way
    EXPECT_EQ(e->y, 24);
    EXPECT_EQ(e->z, z);
    ASSERT_NE(e->fine_path, nullptr);
    // The free spot is the first free point of the 6-pixel squares, row by row: square 6 lies in the wall,
    // square 12 begins with (28, 12) in the free row 0.
    EXPECT_EQ(StackPoints(e->fine_path), (Points{{28, 12}}));
    EXPECT_EQ(e->waypoint_x, 28); // the plan starts there
    EXPECT_EQ(e->waypoint_y, 12);
    EXPECT_EQ(e->dest_x, 8);
    // It faced its first waypoint from the free spot, before it was set back: a zero vector keeps the facing
    // (from where it stood the waypoint lies up and left, direction 5).
    EXPECT_EQ(e->facing, 0);
}

TEST_F(MovementTest, BuilderArrivingPlacesItsSite) {
    mission.enemy_ai.gatherer_type = GATHERER;
    mission.enemy_account.amount = 1000;
    Entity* b = Create(GATHERER, 200, 200, 65000);
    b->pending_build = FACTORY;
    b->dest_x = 300, b->dest_y = 310;
    mission.next_enemy_id = 64999;
    StepEntity(b); // on its waypoint with no path left: arrived
    Entity* site = FindEntityById(64999);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->x, 300);
    EXPECT_EQ(site->y, 310);
    EXPECT_EQ(mission.enemy_account.amount, 700); // the site's price, paid again on arrival
    EXPECT_EQ(b->hit_points, -1);
    // Short of the price, the enemy pays what it has and no more.
    mission.enemy_account.amount = 120;
    Entity* poor = Create(GATHERER, 600, 600, 64990);
    poor->pending_build = FACTORY;
    poor->dest_x = poor->dest_y = 640;
    StepEntity(poor);
    EXPECT_NE(FindEntityById(64998), nullptr);
    EXPECT_EQ(mission.enemy_account.amount, 0);
    // When no site can be made (the enemy's ids are used up) the builder lives on and nothing is paid.
    mission.enemy_account.amount = 1000;
    Entity* c = Create(GATHERER, 400, 400, 64000);
    c->pending_build = FACTORY;
    mission.next_enemy_id = PROJECTILE_ID;
    StepEntity(c);
    EXPECT_EQ(mission.enemy_account.amount, 1000);
    EXPECT_GT(c->hit_points, 0);
    EXPECT_EQ(c->pending_build, 0);
}

TEST_F(MovementTest, FacingFollowsTheWaypointAndKeepsItStandingStill) {
    Entity* e = Create(UNIT, 100, 100, 1);
    e->facing = 3;
    EXPECT_EQ(FaceWaypoint(e), 3); // on its waypoint
    EXPECT_EQ(FacingToward(100, 100, 50, 100, e), 6);
    EXPECT_EQ(e->facing, 6);
    e->waypoint_y = 140;
    EXPECT_EQ(FaceWaypoint(e), 0);
}

} // namespace
