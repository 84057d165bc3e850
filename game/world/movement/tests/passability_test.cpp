// Who blocks whom: the step and place tests against units, buildings (a construction site among them),
// fields, effects and flyers, and the scans for a free spot, for unsticking and for a produced building's
// spot, down to a full map.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/world/movement/passability.h"
#include "game/world/sim/entity_index.h"
#include "game/world/tests/map_fixture.h"

namespace {

using PassabilityTest = MapTest;

TEST_F(PassabilityTest, WhatBlocksAStepOrAPlace) {
    // One entity of each kind at (200, 200), probed from the east (units are 10 wide: box 5 + 5). A
    // building (32 wide, box 21) is tested with the probe's cell corner and stands on building cells.
    const struct {
        int type;
        uint32_t id;
        int probe_x;
        bool step_free, spot_free;
    } cases[] = {
        {UNIT, 2, 210, false, false},        // another unit
        {UNIT, 2, 211, true, true},          //
        {UNIT, 1, 205, true, true},          // the mover itself
        {UNIT, NEUTRAL_ID, 205, true, true}, // neutral units never block
        {R0MINERAL, NEUTRAL_ID, 200, true, true},
        {R0EXPLOSION0, 2, 200, true, true}, // effects
        {FLYER, 2, 200, true, true},        // flyers do not block the ground
        {FACTORY, 2, 208, true, false},     // steps ignore buildings
    };
    for (const auto& c : cases) {
        ResetEntityStore();
        std::memset(terrain.occupancy_grid, CELL_FREE, sizeof terrain.occupancy_grid);
        Create(c.type, 200, 200, c.id);
        EXPECT_EQ(IsPathStepFree(c.probe_x, 200, 1, false), c.step_free) << c.type << " " << c.probe_x;
        EXPECT_EQ(IsSpotFree(c.probe_x, 200, 1, false), c.spot_free) << c.type << " " << c.probe_x;
        EXPECT_TRUE(IsPathStepFree(c.probe_x, 200, PROJECTILE_ID, false));
        EXPECT_TRUE(IsSpotFree(c.probe_x, 200, PROJECTILE_ID, false));
    }
    // The building's box against the probe's cell corner, its cells freed to leave the terrain test aside:
    // (223, 200) has the corner (208, 192), 8 pixels off; (224, 200) has (224, 192), 24 off.
    ResetEntityStore();
    std::memset(terrain.occupancy_grid, CELL_FREE, sizeof terrain.occupancy_grid);
    Entity* b = Create(FACTORY, 200, 200, 2);
    FreeBuildingCells(b->x, b->y);
    EXPECT_FALSE(IsSpotFree(223, 200, 1, false));
    EXPECT_TRUE(IsSpotFree(224, 200, 1, false));
    EXPECT_TRUE(IsSpotFree(210, 200, 2, false)); // not blocked by itself
    // A unit standing on a building cell still blocks steps, so that no other unit walks onto it; a cell
    // that is not free fails the place test.
    ResetEntityStore();
    Entity* stands = Create(UNIT, 200, 200, 2);
    terrain.occupancy_grid[200 / 16][200 / 16] = CELL_BUILDING;
    EXPECT_FALSE(IsPathStepFree(205, 200, 1, false));
    EXPECT_EQ(PathStepBlocker(205, 200, 1), stands);
    EXPECT_EQ(PathStepBlocker(211, 200, 1), nullptr);
    EXPECT_FALSE(IsSpotFree(195, 195, 2, false)); // (its own id: only the cell counts)
}

// Two bodies keep apart by the larger of their boxes, and the unit a blocked step names is the one that
// holds it up by that test: a tank (box 20) stepping to 16 to 20 pixels of a trooper (box 15) is held up by
// the trooper, though the step lands outside the trooper's own box; a step off a unit it stands on is free.
// The same with the entity index armed, as in the entity pass.
TEST_F(PassabilityTest, AStepsBlockerIsTheUnitThatHoldsItUp) {
    SetSpriteWidth(SLOW, 30);
    SetSpriteWidth(UNIT, 20);
    const struct {
        int from_x, to_x; // the tank's step along y = 200; the trooper stands at (200, 200)
        bool held_up;
    } cases[] = {
        {230, 228, false}, // 28 pixels off: clear of both boxes
        {222, 220, true},  // 20 off: in the tank's box, outside the trooper's
        {218, 216, true},  // 16 off
        {214, 212, true},  // 12 off: in both
        {212, 214, false}, // already within the box: a step away is free
    };
    for (const bool indexed : {false, true}) {
        for (const auto& c : cases) {
            ResetEntityStore();
            Entity* trooper = Create(UNIT, 200, 200, 2);
            const Entity* tank = Create(SLOW, c.from_x, 200, 1);
            std::unique_ptr<IndexScope> index;
            if (indexed) index = std::make_unique<IndexScope>();
            const bool clear = GroundStepClearOfUnits(tank, c.from_x, 200, c.to_x, 200);
            EXPECT_EQ(clear, !c.held_up) << c.from_x << " to " << c.to_x << (indexed ? ", indexed" : "");
            EXPECT_EQ(GroundStepBlocker(tank, c.from_x, 200, c.to_x, 200), c.held_up ? trooper : nullptr)
                << c.from_x << " to " << c.to_x << (indexed ? ", indexed" : "");
        }
    }
}

TEST_F(PassabilityTest, ABuildingsCellsAndBoxAreWhereNoUnitSteps) {
    // A factory (size 16) at (200, 200): its box is 184..216, its cells 176..223 on both axes; a wider one
    // (size 30 at (400, 200)) reaches past its cells (384..431 across, 176..223 down) to 170..230 down.
    Create(FACTORY, 200, 200, 2);
    Entity* wide = Create(FACTORY, 400, 200, 3);
    wide->size = 30;
    const struct {
        int x, y;
        bool inside;
    } cases[] = {{200, 200, true},  {216, 216, true},  {220, 200, true}, {223, 223, true},
                 {224, 200, false}, {175, 200, false}, {431, 200, true}, {432, 200, false},
                 {400, 228, true},  {400, 231, false}, {369, 200, false}};
    for (const auto& c : cases) EXPECT_EQ(InBuilding(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST_F(PassabilityTest, FlyersAreBlockedOnlyByFlyers) {
    Create(UNIT, 200, 200, 2);
    Create(FACTORY, 300, 300, 3);
    terrain.occupancy_grid[5][5] = CELL_BLOCKED;
    EXPECT_TRUE(IsPathStepFree(200, 200, 1, true));
    EXPECT_TRUE(IsSpotFree(300, 300, 1, true));
    EXPECT_TRUE(IsSpotFree(88, 88, 1, true));
    Create(FLYER, 400, 400, 4);
    Create(FLYER, 500, 500, NEUTRAL_ID);
    EXPECT_FALSE(IsPathStepFree(409, 400, 1, true));
    EXPECT_TRUE(IsPathStepFree(409, 400, 4, true));
    EXPECT_TRUE(IsPathStepFree(500, 500, 1, true));
    EXPECT_TRUE(IsPathStepFree(409, 400, 1, false)); // not for a ground mover
}

TEST_F(PassabilityTest, ClaimedGoalsBlockTheUnclaimedTest) {
    Entity* o = Create(UNIT, 100, 100, 2);
    o->dest_x = 300, o->dest_y = 300;
    o->leg_goal_x = 500, o->leg_goal_y = 500;
    EXPECT_TRUE(IsPathStepFree(305, 300, 1, false));
    EXPECT_FALSE(IsPathStepUnclaimed(305, 300, 1, false));
    EXPECT_FALSE(IsPathStepUnclaimed(105, 100, 1, false));
    // A leg goal is claimed while its leg is walked, not after.
    EXPECT_TRUE(IsPathStepUnclaimed(500, 510, 1, false));
    o->ghost_move = 1;
    EXPECT_FALSE(IsPathStepUnclaimed(500, 510, 1, false));
    EXPECT_TRUE(IsPathStepUnclaimed(500, 511, 1, false));
    // The claims of the mover's own order do not count; its position does where it stands still.
    o->order_group = 7;
    EXPECT_TRUE(IsPathStepUnclaimed(305, 300, 1, false, 7));
    EXPECT_TRUE(IsPathStepUnclaimed(500, 510, 1, false, 7));
    EXPECT_FALSE(IsPathStepUnclaimed(305, 300, 1, false, 8));
    o->waypoint_x = o->x, o->waypoint_y = o->y;
    EXPECT_FALSE(IsPathStepUnclaimed(105, 100, 1, false, 7));
    o->waypoint_x = 300; // on its way: passing by
    EXPECT_TRUE(IsPathStepUnclaimed(105, 100, 1, false, 7));
    EXPECT_FALSE(IsPathStepUnclaimed(105, 100, 1, false, 8));
}

TEST_F(PassabilityTest, AConstructionSiteCountsAsTheBuildingItBecomes) {
    mission.enemy_ai.gatherer_type = GATHERER;
    Entity* site = PlaceConstructionSite(FACTORY, 192, 192);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(IsBuildingType(site->type), 0); // the site type itself is no building
    // The box is the builder sprite's size 5, without margin for IsClearOfBuildings, with 5 for places.
    EXPECT_FALSE(IsClearOfBuildings(197, 197));
    EXPECT_TRUE(IsClearOfBuildings(198, 192));
    EXPECT_FALSE(IsSpotFree(200, 200, 1, false));
    EXPECT_TRUE(IsPathStepFree(195, 192, 1, false)); // steps ignore buildings
    Entity* u = Create(UNIT, 195, 195, 1);
    UnstickEntity(u);
    EXPECT_TRUE(IsClearOfBuildings(u->x, u->y));
    EXPECT_TRUE(IsSpotFree(u->x, u->y, u->id, false));
    // The coarse search goes round cell (12, 12), whose corner is the site's centre.
    std::memcpy(path_grid, terrain.occupancy_grid, sizeof path_grid);
    PathPoint first;
    EXPECT_TRUE(CoarseSearch({11, 12}, {13, 12}, u, 10, &first));
    EXPECT_EQ(path_grid[12][12], CELL_FREE);
    EXPECT_EQ(path_grid[12][11], 0);
}

TEST_F(PassabilityTest, FreeSpotRingsTryTheTopSideFirst) {
    std::memset(terrain.occupancy_grid, CELL_BLOCKED, sizeof terrain.occupancy_grid);
    terrain.occupancy_grid[11][12] = CELL_FREE; // holds (200, 190), on ring 1's top side
    terrain.occupancy_grid[12][13] = CELL_FREE; // holds (210, 200), on ring 1's right side
    int x = 200, y = 200;
    FindFreeSpot(&x, &y, 1);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 190);
    // Candidates lie strictly inside the world.
    std::memset(terrain.occupancy_grid, CELL_BLOCKED, sizeof terrain.occupancy_grid);
    terrain.occupancy_grid[0][0] = CELL_FREE;
    x = 20, y = 20;
    FindFreeSpot(&x, &y, 1);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 10);
    // A free point stays.
    x = 5, y = 5;
    FindFreeSpot(&x, &y, 1);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
}

TEST_F(PassabilityTest, WhatKeepsAProducedBuildingAway) {
    // One entity at (200, 200) and a building square of half 20 probed from the east: a unit (size 5) is
    // touched up to 30 pixels off, a field (size 0) up to 25, a building (size 16) up to 36 by its box and up
    // to 239 by its block of cells; effects, flyers and projectiles never count.
    const struct {
        int type;
        uint32_t id;
        int probe_x;
        bool clear;
    } cases[] = {
        {UNIT, 2, 230, false},      {UNIT, 2, 231, true},
        {UNIT, 65000, 230, false},  {UNIT, NEUTRAL_ID, 230, false}, // either side, neutral too
        {R0MINERAL, 0, 225, false}, {R0MINERAL, 0, 226, true},
        {FACTORY, 2, 236, false},   {FACTORY, 2, 239, false}, // its cells 11-13, the probe's 13-15
        {FACTORY, 2, 240, true},    {R0EXPLOSION0, 0, 200, true},
        {FLYER, 2, 200, true},      {R0MISSILE, PROJECTILE_ID, 200, true},
    };
    for (const auto& c : cases) {
        ResetEntityStore();
        std::memset(terrain.occupancy_grid, CELL_FREE, sizeof terrain.occupancy_grid);
        Create(c.type, 200, 200, c.id);
        EXPECT_EQ(IsBuildingSpotClear(c.probe_x, 200, 20), c.clear) << c.type << " " << c.probe_x;
    }
    // Terrain: every cell of the 3x3 block must be free.
    ResetEntityStore();
    std::memset(terrain.occupancy_grid, CELL_FREE, sizeof terrain.occupancy_grid);
    EXPECT_TRUE(IsBuildingSpotClear(200, 200, 20));
    terrain.occupancy_grid[13][11] = CELL_BLOCKED; // the block's bottom-left cell
    EXPECT_FALSE(IsBuildingSpotClear(200, 200, 20));
    // The nearest clear spot in the rings, or none.
    int x = 200, y = 200;
    EXPECT_TRUE(FindBuildingSpot(&x, &y, 20));
    EXPECT_EQ(x, 190); // ring 1's first point: its block, rows 10-12, lies above the blocked cell
    EXPECT_EQ(y, 190);
    std::memset(terrain.occupancy_grid, CELL_BLOCKED, sizeof terrain.occupancy_grid);
    x = y = 200;
    EXPECT_FALSE(FindBuildingSpot(&x, &y, 20));
    EXPECT_EQ(x, 200);
}

TEST_F(PassabilityTest, UnstickScansSquaresRowByRowAndEndsOnAFullMap) {
    std::memset(terrain.occupancy_grid, CELL_BLOCKED, sizeof terrain.occupancy_grid);
    Entity* e = Create(UNIT, 500, 500, 1);
    UnstickEntity(e); // nothing free anywhere: it stays
    EXPECT_EQ(e->x, 500);
    EXPECT_EQ(e->y, 500);
    // Two free cells: (33, 30) is first reached by square 30, (30, 32) by square 12 in its bottom row.
    terrain.occupancy_grid[30][33] = CELL_FREE; // x 528..543, y 480..495
    terrain.occupancy_grid[32][30] = CELL_FREE; // x 480..495, y 512..527
    UnstickEntity(e);
    EXPECT_EQ(e->x, 488);
    EXPECT_EQ(e->y, 512);
    // The first square is scanned whole from its top-left point, so a free own position can lose to an
    // earlier free point of it.
    Entity* f = Create(UNIT, 536, 488, 2);
    UnstickEntity(f);
    EXPECT_EQ(f->x, 530);
    EXPECT_EQ(f->y, 482);
    // Buildings stay where they are.
    Entity* b = Create(FACTORY, 100, 100, 3);
    UnstickEntity(b);
    EXPECT_EQ(b->x, 100);
    // At the world's corner the scan keeps inside the world.
    std::memset(terrain.occupancy_grid, CELL_BLOCKED, sizeof terrain.occupancy_grid);
    terrain.occupancy_grid[63][63] = CELL_FREE;
    Entity* c = Create(UNIT, 1023, 1023, 4);
    UnstickEntity(c);
    EXPECT_EQ(c->x, 1017);
    EXPECT_EQ(c->y, 1017);
}

} // namespace

// The ring and line scans gather what their points test once per scan; here they are held, point by point,
// to those tests themselves (IsSpotFree, NearBuilding, the line of sight, OnFreeGround) on a crowd of
// troopers and tanks round two factories (one of them without its cells, so that its box alone counts), a
// field, a flyer and a block of 49 radars, with and without the entity index, from centres in the
// crowd, on a factory, among the radars and in a corner of the world.
TEST_F(PassabilityTest, TheSpotAndLineScansAnswerAsTheirPointTestsDo) {
    SetSpriteWidth(SLOW, 30);
    auto populate = [&] {
        ResetEntityStore();
        std::memset(terrain.occupancy_grid, CELL_FREE, sizeof terrain.occupancy_grid);
        terrain.occupancy_grid[18][26] = terrain.occupancy_grid[25][17] = CELL_BLOCKED;
        uint32_t id = 2;
        for (int j = 0; j < 7; ++j)
            for (int i = 0; i < 7; ++i)
                if ((i + j) % 4 != 1)
                    Create((i * j) % 5 == 3 ? SLOW : UNIT, 300 + 13 * i, 300 + 11 * j, id++);
        Create(FACTORY, 360, 240, 40000);
        Entity* boxed = Create(FACTORY, 262, 338, 3000);
        FreeBuildingCells(boxed->x, boxed->y);
        Create(R0MINERAL, 330, 362, NEUTRAL_ID);
        Create(FLYER, 322, 322, 3001);
        for (int k = 0; k < 49; ++k) {
            Entity* radar = Create(RADAR, 600 + 50 * (k % 7), 600 + 50 * (k / 7), 3100 + k);
            FreeBuildingCells(radar->x, radar->y);
        }
        // Its box (half 21) holds the cell corner (496, 496) of (511, 500), not the point.
        Entity* corner = Create(FACTORY, 481, 500, 3202);
        FreeBuildingCells(corner->x, corner->y);
        Create(SLOW, 12, 9, 3200);
        Create(UNIT, 1015, 5, 3201);
    };
    // The scan as its rule has it: ring 0 and then rings 1 to `rings` of 10-pixel spacing, each from its
    // top side round to its left, the first point that passes every test.
    auto reference = [](int x0, int y0, uint32_t id, int rings, const std::function<bool(int, int)>& accept,
                        int* x, int* y) {
        const bool sighted = OccupancyAt(x0 >> 4, y0 >> 4) == CELL_FREE;
        for (int k = 0; k <= rings; ++k)
            for (int side = 0; side < (k == 0 ? 1 : 4); ++side)
                for (int j = -k; j <= k; ++j) {
                    const int px = side % 2 == 0 ? x0 + 10 * j : side == 1 ? x0 + 10 * k : x0 - 10 * k;
                    const int py = side % 2 == 1 ? y0 + 10 * j : side == 0 ? y0 - 10 * k : y0 + 10 * k;
                    if (px > 0 && px < WORLD_SIZE && py > 0 && py < WORLD_SIZE &&
                        OccupancyAt(px >> 4, py >> 4) == CELL_FREE && IsSpotFree(px, py, id, false) &&
                        !NearBuilding(px, py) &&
                        (!sighted || GridLineClear(terrain.occupancy_grid, x0, y0, px, py)) &&
                        (!accept || accept(px, py))) {
                        *x = px, *y = py;
                        return true;
                    }
                }
        return false;
    };
    auto line_reference = [](int x0, int y0, int x1, int y1) {
        const int len = std::max(std::abs(x1 - x0), std::abs(y1 - y0)), steps = std::max((len + 3) / 4, 1);
        for (int k = 0; k <= steps; ++k)
            if (!OnFreeGround(x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps)) return false;
        return true;
    };
    const struct {
        int x, y, rings;
    } centres[] = {{339, 333, 4},  {339, 333, 10}, {326, 311, 4}, {360, 240, 4}, {262, 338, 6},
                   {681, 655, 10}, {5, 7, 10},     {1019, 3, 4},  {511, 500, 0}, {725, 705, 30}};
    // Lines along and just off the box edges of the factory without cells (x 246 to 278, y 322 to 354), and
    // through the radars.
    const struct {
        int x0, y0, x1, y1;
    } lines[] = {{278, 300, 278, 380}, {279, 300, 279, 380}, {278, 338, 320, 338}, {200, 322, 300, 322},
                 {200, 321, 300, 321}, {580, 650, 920, 650}, {580, 675, 920, 675}, {625, 580, 625, 920},
                 {580, 580, 920, 920}, {920, 580, 580, 920}};
    const std::function<bool(int, int)> every_other = [](int px, int py) { return (px + py) / 10 % 2 == 0; };
    for (const bool indexed : {false, true}) {
        populate();
        std::unique_ptr<IndexScope> index;
        if (indexed) index = std::make_unique<IndexScope>();
        const Entity* mover = Create(UNIT, 0, 0, 1);
        for (const auto& l : lines)
            EXPECT_EQ(LineOnFreeGround(l.x0, l.y0, l.x1, l.y1), line_reference(l.x0, l.y0, l.x1, l.y1))
                << l.x0 << "," << l.y0 << " to " << l.x1 << "," << l.y1 << (indexed ? ", indexed" : "");
        for (const auto& c : centres)
            for (const auto* accept :
                 {static_cast<const std::function<bool(int, int)>*>(nullptr), &every_other}) {
                const std::string what = std::to_string(c.x) + "," + std::to_string(c.y) + " rings " +
                                         std::to_string(c.rings) + (accept ? " every other" : "") +
                                         (indexed ? ", indexed" : "");
                int x = c.x, y = c.y, rx = c.x, ry = c.y;
                const std::function<bool(int, int)> none;
                const bool found = FindUnclaimedSpot(&x, &y, mover, c.rings, accept ? *accept : none);
                const bool expected =
                    reference(c.x, c.y, mover->id, c.rings, accept ? *accept : none, &rx, &ry);
                EXPECT_EQ(found, expected) << what;
                EXPECT_EQ(x, rx) << what;
                EXPECT_EQ(y, ry) << what;
                // Lines from the centre to every point of its rings.
                for (int dy = -10 * c.rings; dy <= 10 * c.rings; dy += 10)
                    for (int dx = -10 * c.rings; dx <= 10 * c.rings; dx += 10)
                        ASSERT_EQ(LineOnFreeGround(c.x, c.y, c.x + dx, c.y + dy),
                                  line_reference(c.x, c.y, c.x + dx, c.y + dy))
                            << what << " to " << c.x + dx << "," << c.y + dy;
            }
    }
}
