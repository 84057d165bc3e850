// The entity store: creation (clamped positions, copies of the type, power, radar, a building's cells at
// every edge and corner of the map), the layer order of the list, the two sides' id ranges when they run
// full, hit points and damage at the boundaries of their upgrade rules, the production queue and the
// waypoint stacks.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <vector>

#include "game/world/tests/map_fixture.h"

namespace {

using EntityTest = MapTest;

TEST_F(EntityTest, CreationClampsThePositionIntoTheWorld) {
    const struct {
        int in, out;
    } cases[] = {{0, 20}, {-7, 20}, {1, 1}, {500, 500}, {1023, 1023}, {1024, 1000}, {5000, 1000}};
    for (const auto& c : cases) {
        Entity* e = Create(UNIT, c.in, c.in, 5);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->x, c.out) << c.in;
        EXPECT_EQ(e->y, c.out) << c.in;
        EXPECT_EQ(e->waypoint_x, c.out);
        EXPECT_EQ(e->dest_y, c.out);
        EXPECT_EQ(e->leg_goal_x, c.out);
        EXPECT_EQ(e->spawn_y, c.out);
        EXPECT_EQ(e->prev_x, c.out);
    }
}

TEST_F(EntityTest, CreationCopiesTheTypeAndSetsTheDefaults) {
    terrain.height_map[100 / 4][200 / 4] = 40;
    Entity* e = Create(UNIT, 200, 100, 7);
    EXPECT_EQ(e->z, 10);
    EXPECT_EQ(e->lift, -1);
    EXPECT_EQ(e->rally_x, -1);
    EXPECT_EQ(e->deferred_x, -1);
    EXPECT_EQ(e->produce_type, -1);
    EXPECT_EQ(e->harvest_x, -1);
    EXPECT_EQ(e->speed, 2);
    EXPECT_EQ(e->size, 5);
    EXPECT_EQ(e->hit_points, 100);
    EXPECT_EQ(e->max_hit_points, 100);
    EXPECT_EQ(e->damage, 12);
    EXPECT_EQ(e->id, 7u);
    ASSERT_NE(e->anim, nullptr);
    EXPECT_EQ(e->production, nullptr);
    EXPECT_EQ(Create(FLYER, 200, 100, 8)->z, 64);
    Entity* f = Create(FACTORY, 300, 300, 9);
    ASSERT_NE(f->production, nullptr);
    for (const ProductionSlot& s : f->production->slots) EXPECT_EQ(s.type, -1);
    EXPECT_EQ(f->size, 16);
    // A type without a sprite has size 0; an unlisted type makes no entity.
    EXPECT_EQ(Create(R0MINERAL, 50, 50, 0)->size, 0);
    EXPECT_EQ(CreateEntity(&mission.entity_list, TEST_TYPES, 50, 50, 0, 0), nullptr);
    EXPECT_EQ(CreateEntity(&mission.entity_list, -1, 50, 50, 0, 0), nullptr);
}

TEST_F(EntityTest, PowerGoesToTheSideOfTheIdAndRadarOnlyToThePlayer) {
    Create(RADAR, 100, 100, NEUTRAL_ID);
    Create(RADAR, 200, 100, PROJECTILE_ID);
    EXPECT_EQ(mission.player_account.power, 50); // ids 0 and 32000 count for the player
    EXPECT_EQ(mission.player_account.has_radar, 1);
    mission.player_account.has_radar = 0;
    Create(RADAR, 300, 100, PROJECTILE_ID + 1);
    EXPECT_EQ(mission.enemy_account.power, 25);
    EXPECT_EQ(mission.enemy_account.has_radar, 0);
    EXPECT_EQ(mission.player_account.has_radar, 0);
}

std::vector<int> ListTypes() {
    std::vector<int> types;
    for (const Entity* e = mission.entity_list; e; e = e->next) types.push_back(e->type);
    return types;
}

TEST_F(EntityTest, InsertionKeepsTheDrawingLayers) {
    types_[UNIT].layerpos = LAYER_MIDDLE;
    types_[SLOW].layerpos = LAYER_LOWER;
    types_[FLYER].layerpos = LAYER_HIGHER;
    types_[GATHERER].layerpos = 7; // unknown layers go to the tail
    // Into an empty list, whatever the layer.
    InsertEntityByLayer(&mission.entity_list, UNIT)->id = 1;
    // MIDDLE behind a MIDDLE head: second.
    InsertEntityByLayer(&mission.entity_list, UNIT)->id = 2;
    EXPECT_EQ(mission.entity_list->id, 1u);
    EXPECT_EQ(mission.entity_list->next->id, 2u);
    ResetEntityStore();
    // HIGHER at the tail, LOWER at the head, MIDDLE before a HIGHER head.
    InsertEntityByLayer(&mission.entity_list, FLYER)->type = FLYER;
    InsertEntityByLayer(&mission.entity_list, UNIT)->type = UNIT;
    EXPECT_EQ(ListTypes(), (std::vector<int>{UNIT, FLYER}));
    InsertEntityByLayer(&mission.entity_list, FLYER)->type = FLYER;
    InsertEntityByLayer(&mission.entity_list, GATHERER)->type = GATHERER;
    InsertEntityByLayer(&mission.entity_list, SLOW)->type = SLOW;
    InsertEntityByLayer(&mission.entity_list, SLOW)->type = SLOW;
    EXPECT_EQ(ListTypes(), (std::vector<int>{SLOW, SLOW, UNIT, FLYER, FLYER, GATHERER}));
    // MIDDLE after the head and the run of LOWER entities behind it.
    Entity* m = InsertEntityByLayer(&mission.entity_list, UNIT);
    m->type = UNIT;
    m->id = 99;
    EXPECT_EQ(ListTypes(), (std::vector<int>{SLOW, SLOW, UNIT, UNIT, FLYER, FLYER, GATHERER}));
    EXPECT_EQ(mission.entity_list->next->next, m);
    // Deleting returns the follower; deleting the head moves the list.
    EXPECT_EQ(DeleteEntity(&mission.entity_list, m)->type, UNIT);
    Entity* second = mission.entity_list->next;
    EXPECT_EQ(DeleteEntity(&mission.entity_list, mission.entity_list), second);
    EXPECT_EQ(mission.entity_list, second);
    EXPECT_EQ(ListTypes(), (std::vector<int>{SLOW, UNIT, FLYER, FLYER, GATHERER}));
}

TEST_F(EntityTest, IdCountersStayInTheirSidesRanges) {
    EXPECT_EQ(TakeFriendlyId(), 1u);
    EXPECT_EQ(TakeEnemyId(), 65000u);
    EXPECT_EQ(mission.next_friendly_id, 2u);
    EXPECT_EQ(mission.next_enemy_id, 64999u);
    mission.next_friendly_id = 31999;
    mission.next_enemy_id = 32001;
    EXPECT_EQ(TakeFriendlyId(), 31999u);
    EXPECT_EQ(TakeEnemyId(), 32001u);
    // Full: 0, and the counters stay (so a projectile's id is never handed out).
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(TakeFriendlyId(), 0u);
        EXPECT_EQ(TakeEnemyId(), 0u);
    }
    EXPECT_EQ(mission.next_friendly_id, PROJECTILE_ID);
    EXPECT_EQ(mission.next_enemy_id, PROJECTILE_ID);
    // Counters out of range (a damaged save) give nothing either, nor do they wrap.
    mission.next_friendly_id = 0;
    mission.next_enemy_id = 65001;
    EXPECT_EQ(TakeFriendlyId(), 0u);
    EXPECT_EQ(TakeEnemyId(), 0u);
    mission.next_friendly_id = 0xFFFFFFFFu;
    mission.next_enemy_id = 0;
    EXPECT_EQ(TakeFriendlyId(), 0u);
    EXPECT_EQ(TakeEnemyId(), 0u);
    ResetEntityStore();
    EXPECT_EQ(mission.next_friendly_id, 1u);
    EXPECT_EQ(mission.next_enemy_id, 65000u);
}

TEST_F(EntityTest, FindByIdAndResetReleaseEverything) {
    Entity* a = Create(UNIT, 100, 100, 3);
    Create(UNIT, 100, 100, 65000);
    PushWaypoint(&a->coarse_path, 1, 2, -1);
    mission.wreck_list = new Wreck{1, 2, 3, nullptr};
    mission.player_account = {100, 5, 1};
    mission.enemy_health_level = 4;
    EXPECT_EQ(FindEntityById(3), a);
    EXPECT_EQ(FindEntityById(65000)->id, 65000u);
    EXPECT_EQ(FindEntityById(4), nullptr);
    ResetEntityStore();
    EXPECT_EQ(mission.entity_list, nullptr);
    EXPECT_EQ(mission.wreck_list, nullptr);
    EXPECT_EQ(mission.player_account.amount, 0);
    EXPECT_EQ(mission.player_account.has_radar, 0);
    EXPECT_EQ(mission.enemy_health_level, 1);
}

// Cells of the grid that differ from `before`.
std::set<std::pair<int, int>> ChangedCells(const uint8_t before[GRID_CELLS][GRID_CELLS]) {
    std::set<std::pair<int, int>> changed;
    for (int cy = 0; cy < GRID_CELLS; ++cy)
        for (int cx = 0; cx < GRID_CELLS; ++cx)
            if (terrain.occupancy_grid[cy][cx] != before[cy][cx]) changed.insert({cx, cy});
    return changed;
}

TEST_F(EntityTest, BuildingCellsAreClippedAtEveryEdgeAndCorner) {
    // Positions at the four edges and corners; the clamp leaves 1 and 1023 as they are, so the block reaches
    // past the grid there. Only the cells inside the grid may change (a write past a row's end would show
    // up in the neighbouring row).
    const struct {
        int x, y, min_cx, max_cx, min_cy, max_cy;
    } cases[] = {
        {1, 1, 0, 1, 0, 1},           {1023, 1, 62, 63, 0, 1},     {1, 1023, 0, 1, 62, 63},
        {1023, 1023, 62, 63, 62, 63}, {512, 1, 31, 33, 0, 1},      {1, 512, 0, 1, 31, 33},
        {1023, 512, 62, 63, 31, 33},  {512, 1023, 31, 33, 62, 63}, {20, 20, 0, 2, 0, 2},
    };
    for (const auto& c : cases) {
        std::memset(terrain.occupancy_grid, CELL_FREE, sizeof terrain.occupancy_grid);
        uint8_t before[GRID_CELLS][GRID_CELLS];
        std::memcpy(before, terrain.occupancy_grid, sizeof before);
        Entity* b = Create(FACTORY, c.x, c.y, 1);
        std::set<std::pair<int, int>> expected;
        for (int cy = c.min_cy; cy <= c.max_cy; ++cy)
            for (int cx = c.min_cx; cx <= c.max_cx; ++cx) expected.insert({cx, cy});
        EXPECT_EQ(ChangedCells(before), expected) << c.x << "," << c.y;
        for (const auto& cell : expected)
            EXPECT_EQ(terrain.occupancy_grid[cell.second][cell.first], CELL_BUILDING);
        FreeBuildingCells(b->x, b->y);
        EXPECT_TRUE(ChangedCells(before).empty()) << c.x << "," << c.y;
        ResetEntityStore();
    }
    // Blocked terrain stays blocked under a building and is not freed with it.
    std::memset(terrain.occupancy_grid, CELL_FREE, sizeof terrain.occupancy_grid);
    terrain.occupancy_grid[0][1] = CELL_BLOCKED;
    Create(FACTORY, 20, 20, 1);
    EXPECT_EQ(terrain.occupancy_grid[0][1], CELL_BLOCKED);
    EXPECT_EQ(terrain.occupancy_grid[0][0], CELL_BUILDING);
    FreeBuildingCells(20, 20);
    EXPECT_EQ(terrain.occupancy_grid[0][1], CELL_BLOCKED);
    EXPECT_EQ(terrain.occupancy_grid[2][2], CELL_FREE);
    // Freeing far outside the world touches nothing.
    uint8_t before[GRID_CELLS][GRID_CELLS];
    std::memcpy(before, terrain.occupancy_grid, sizeof before);
    FreeBuildingCells(-100, 5000);
    MarkBuildingCells(5000, -100);
    EXPECT_TRUE(ChangedCells(before).empty());
}

TEST_F(EntityTest, ARemovedBuildingLeavesItsNeighboursCellsBlocked) {
    // Two buildings two cells apart share a column of cells; a site finished into its building shares all.
    Entity* a = Create(FACTORY, 104, 104, 1); // cells 5..7
    Entity* b = Create(FACTORY, 136, 104, 2); // cells 7..9
    ReleaseBuildingCells(a);
    EXPECT_EQ(terrain.occupancy_grid[6][5], CELL_FREE);
    EXPECT_EQ(terrain.occupancy_grid[6][6], CELL_FREE);
    EXPECT_EQ(terrain.occupancy_grid[6][7], CELL_BUILDING); // still b's
    DeleteEntity(&mission.entity_list, a);
    ReleaseBuildingCells(b);
    EXPECT_EQ(terrain.occupancy_grid[6][7], CELL_FREE);
    DeleteEntity(&mission.entity_list, b);
    mission.enemy_ai.gatherer_type = GATHERER;
    Entity* site = PlaceConstructionSite(FACTORY, 300, 300);
    ASSERT_NE(site, nullptr);
    Create(FACTORY, site->x, site->y, site->id); // what completing the site does
    site->hit_points = -1;
    ReleaseBuildingCells(site); // the site is removed as a building
    for (int cy = 17; cy <= 19; ++cy)
        for (int cx = 17; cx <= 19; ++cx)
            EXPECT_EQ(terrain.occupancy_grid[cy][cx], CELL_BUILDING) << cx << "," << cy;
}

TEST_F(EntityTest, HitPointsFollowTheSidesHealthLevels) {
    const struct {
        int base, player_level, enemy_level;
        uint32_t id;
        int expected;
    } cases[] = {
        {9, 5, 1, 1, 9},         // base / 10 is 0: no gain
        {10, 2, 1, 1, 11},       // the smallest base that gains
        {100, 3, 1, 1, 120},     //
        {100, 1, 1, 31999, 100}, // level 1: the base
        {100, 7, 7, 0, 100},     // neutral: always the base
        {100, 1, 1, 65000, 110}, // the enemy's level 1 already gains
        {100, 1, 0, 65000, 100}, // enemy level 0: the base
        {100, 1, 2, 32000, 120}, // a projectile's id counts as the enemy's here
        {-100, 3, 1, 1, -100},   // base / 10 negative: the base
        {255, 4, 1, 1, 331},
    };
    for (const auto& c : cases) {
        types_[UNIT].resource = c.base;
        types_[UPGRADEHEALTH].level = c.player_level;
        mission.enemy_health_level = c.enemy_level;
        EXPECT_EQ(EntityHitPoints(UNIT, c.id), c.expected) << c.base << " " << c.id;
    }
    EXPECT_EQ(EntityHitPoints(TEST_TYPES, 1), 0);
    // The scaling is wide: the largest type value at any level a save or the panel reaches stays in range.
    const struct {
        int level;
        uint32_t id;
        int expected;
    } extremes[] = {{INT_MAX, 1, HIT_POINTS_MAX},
                    {INT_MIN, 1, -HIT_POINTS_MAX},
                    {INT_MAX, 65000, HIT_POINTS_MAX},
                    {64, 1, TYPE_RESOURCE_MAX + TYPE_RESOURCE_MAX * 63 / 10}};
    for (const auto& c : extremes) {
        types_[UNIT].resource = TYPE_RESOURCE_MAX;
        types_[UPGRADEHEALTH].level = mission.enemy_health_level = c.level;
        EXPECT_EQ(EntityHitPoints(UNIT, c.id), c.expected) << c.level << " " << c.id;
    }
    mission.enemy_health_level = 1;
}

TEST_F(EntityTest, DamageFollowsTheAirOrGroundLevelAndWrapsToEightBits) {
    const struct {
        int base;
        bool flying;
        int ground, air, enemy_ground, enemy_air;
        uint32_t id;
        int expected;
    } cases[] = {
        {5, false, 3, 1, 1, 1, 1, 7},       // below 10: one point per level above 1
        {5, false, 1, 1, 1, 1, 1, 5},       //
        {9, false, 0, 1, 1, 1, 1, 8},       // level 0 loses one
        {200, false, 2, 1, 1, 1, 1, 220},   // whole, never cut to eight bits
        {127, false, 1, 1, 1, 1, 1, 127},   //
        {120, false, 2, 1, 1, 1, 1, 132},   //
        {20, true, 1, 3, 1, 1, 1, 24},      // flyers use the air level
        {20, true, 3, 1, 1, 1, 0, 20},      // id 0 uses the player's rule
        {5, false, 3, 1, 3, 3, 65000, 5},   // the enemy's small damage never grows
        {50, false, 1, 1, 2, 1, 65000, 60}, //
        {50, true, 1, 1, 2, 0, 32000, 50},  // air level 0
        {50, true, 1, 1, 0, 4, 32001, 70},  //
    };
    for (const auto& c : cases) {
        types_[UNIT].damage = c.base;
        types_[UNIT].flying = c.flying;
        types_[UPGRADEGROUND].level = c.ground;
        types_[UPGRADEAIR].level = c.air;
        mission.enemy_ground_level = c.enemy_ground;
        mission.enemy_air_level = c.enemy_air;
        EXPECT_EQ(EntityDamage(UNIT, c.id), c.expected) << c.base << " " << c.id;
    }
    // Held to 0..DAMAGE_MAX at any level: a weapon never heals, and never overflows.
    types_[UNIT].flying = false;
    for (int level : {INT_MAX, INT_MIN, 0, 64}) {
        for (int base : {0, 9, TYPE_DAMAGE_MAX}) {
            types_[UNIT].damage = base;
            types_[UPGRADEGROUND].level = mission.enemy_ground_level = level;
            for (uint32_t id : {1u, 65000u}) {
                const int d = EntityDamage(UNIT, id);
                EXPECT_GE(d, 0) << base << " " << level;
                EXPECT_LE(d, DAMAGE_MAX) << base << " " << level;
            }
        }
    }
    types_[UPGRADEGROUND].level = mission.enemy_ground_level = 1;
}

TEST_F(EntityTest, AccountsAndPowerAreHeldToTheirRange) {
    ResourceAccount a = {ACCOUNT_MAX - 5, 0, 0};
    AddTessarin(a, 250);
    EXPECT_EQ(a.amount, ACCOUNT_MAX);
    AddTessarin(a, -static_cast<int64_t>(INT_MAX) * 4);
    EXPECT_EQ(a.amount, -ACCOUNT_MAX);
    AddTessarin(a, ACCOUNT_MAX + 7);
    EXPECT_EQ(a.amount, 7);
    for (int i = 0; i < 3; ++i) AddPower(a, -TYPE_POWERDRAIN_MAX * 20000LL);
    EXPECT_EQ(a.power, -ACCOUNT_MAX);
    // Creation adds each entity's drain the same way.
    types_[UNIT].powerdrain = TYPE_POWERDRAIN_MAX;
    mission.player_account.power = ACCOUNT_MAX - 1;
    Create(UNIT, 100, 100, 1);
    EXPECT_EQ(mission.player_account.power, ACCOUNT_MAX);
    // So does an enemy site, which counts as what it becomes, from a balance as high as a save holds.
    types_[FACTORY].powerdrain = TYPE_POWERDRAIN_MAX;
    mission.enemy_ai.gatherer_type = GATHERER;
    mission.enemy_account.power = (1 << 30) - 1;
    ASSERT_NE(PlaceConstructionSite(FACTORY, 300, 300), nullptr);
    EXPECT_EQ(mission.enemy_account.power, ACCOUNT_MAX);
}

// Hits and health upgrades change hit points wide and hold them to HIT_POINTS_MAX; a value a save gave past
// it moves no farther out.
TEST_F(EntityTest, HitPointsChangeWithinTheirRange) {
    const int64_t V = (1 << 30) - 1;
    const struct {
        int64_t before, change, after;
    } cases[] = {
        {500, -120, 380},
        {HIT_POINTS_MAX - 5, 50, HIT_POINTS_MAX},
        {-HIT_POINTS_MAX + 1, -DAMAGE_MAX, -HIT_POINTS_MAX},
        {V, HIT_POINTS_MAX + V, V},  // an upgrade over a most of -V, from a save
        {-V, -DAMAGE_MAX, -V},       // a dead entity hit again
        {-V, 2 * V, HIT_POINTS_MAX}, // back inside the range, held there
        {HIT_POINTS_MAX, -2 * HIT_POINTS_MAX, -HIT_POINTS_MAX},
    };
    for (const auto& c : cases) {
        Entity e{};
        e.hit_points = static_cast<int32_t>(c.before);
        ChangeHitPoints(e, c.change);
        EXPECT_EQ(e.hit_points, c.after) << c.before << " changed by " << c.change;
    }
}

TEST_F(EntityTest, ProductionQueueFillsShiftsAndEmpties) {
    ProductionQueue q{};
    q.progress = 7;
    ClearProductionQueue(&q);
    EXPECT_EQ(q.progress, 7);
    for (int i = 0; i < PRODUCTION_SLOTS; ++i) EXPECT_TRUE(EnqueueProduction(&q, 20 + i, 100 + i));
    ProductionQueue full = q;
    EXPECT_FALSE(EnqueueProduction(&q, 99, 99));
    EXPECT_EQ(std::memcmp(&q, &full, sizeof q), 0);
    EXPECT_EQ(DequeueProduction(&q, 5), 25);
    EXPECT_EQ(q.slots[4].type, 24);
    EXPECT_EQ(q.slots[5].type, -1);
    EXPECT_EQ(DequeueProduction(&q, 0), 20);
    EXPECT_EQ(q.slots[0].type, 21);
    EXPECT_EQ(q.slots[0].param, 101);
    EXPECT_EQ(q.slots[3].type, 24);
    EXPECT_EQ(q.slots[4].type, -1);
    EXPECT_TRUE(EnqueueProduction(&q, 30, 1));
    EXPECT_EQ(q.slots[4].type, 30);
    EXPECT_EQ(DequeueProduction(&q, 6), -1); // no such slot
}

TEST_F(EntityTest, WaypointStackPushesAndPopsAtTheHead) {
    Waypoint* head;
    InitWaypointStack(&head);
    EXPECT_EQ(head, nullptr);
    PushWaypoint(&head, 1, 2, -1);
    PushWaypoint(&head, 3, 4, 5);
    EXPECT_EQ(StackPoints(head), (std::vector<std::pair<int, int>>{{3, 4}, {1, 2}}));
    EXPECT_EQ(head->z, 5);
    int x, y;
    PopWaypoint(&head, &x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    PushWaypoint(&head, 6, 7, -1);
    ClearWaypoints(&head);
    EXPECT_EQ(head, nullptr);
    // An entity outside any list releases its paths, and with bit 0 itself.
    Entity* e = CreateEntity(&mission.entity_list, UNIT, 10, 10, 1, 0);
    mission.entity_list = nullptr;
    PushWaypoint(&e->fine_path, 1, 1, -1);
    DestroyEntity(e, 0);
    EXPECT_EQ(e->fine_path, nullptr);
    DestroyEntity(e, 1);
}

} // namespace
