// The entity pass: removal of the dead with its bookkeeping (radar, wrecks, power, cells), smoke, and the
// world's edges.
#include <gtest/gtest.h>

#include "game/world/tests/world_fixture.h"

namespace {

class EntityUpdateTest : public WorldTest {};

TEST_F(EntityUpdateTest, ARadarDyingBesideAnotherKeepsTheRadar) {
    Entity* a = Make(T_REFINERY, 200, 200, 1);
    Make(T_REFINERY, 600, 600, 2);
    EXPECT_EQ(mission.player_account.has_radar, 1);
    a->hit_points = 0;
    UpdateEntities();
    EXPECT_FALSE(Alive(a));
    EXPECT_EQ(mission.player_account.has_radar, 1);
    EXPECT_EQ(mission.player_account.power, -5);
}

TEST_F(EntityUpdateTest, TheLastRadarTakesTheRadarWithIt) {
    Entity* a = Make(T_REFINERY, 200, 200, 1);
    Make(T_REFINERY, 600, 600, 40000); // the enemy's does not count
    a->hit_points = 0;
    UpdateEntities();
    EXPECT_EQ(mission.player_account.has_radar, 0);
}

TEST_F(EntityUpdateTest, DeathFreesABuildingsCellsAndLeavesOneWreckPerSpot) {
    Entity* b = Make(T_FACTORY, 304, 304, 1);
    EXPECT_EQ(terrain.occupancy_grid[19][19], CELL_BUILDING);
    terrain.occupancy_grid[18][18] = CELL_BLOCKED; // terrain stays blocked
    b->hit_points = 0;
    UpdateEntities();
    EXPECT_EQ(terrain.occupancy_grid[19][19], CELL_FREE);
    EXPECT_EQ(terrain.occupancy_grid[18][18], CELL_BLOCKED);
    for (int k = 0; k < 2; ++k) {
        Entity* t = Make(T_TANK, 500, 500, 2 + k);
        t->hit_points = 0;
        UpdateEntities();
    }
    int wrecks = 0;
    for (const Wreck* w = mission.wreck_list; w; w = w->next) ++wrecks;
    EXPECT_EQ(wrecks, 1);
}

TEST_F(EntityUpdateTest, ADeadBuildingKeepsTheCellsItsNeighbourShares) {
    Entity* a = Make(T_FACTORY, 304, 304, 1);
    Make(T_FACTORY, 336, 304, 2); // two cells to the right: the blocks share a column
    a->hit_points = 0;
    UpdateEntities();
    EXPECT_EQ(terrain.occupancy_grid[19][18], CELL_FREE);
    EXPECT_EQ(terrain.occupancy_grid[19][20], CELL_BUILDING);
    EXPECT_EQ(terrain.occupancy_grid[19][21], CELL_BUILDING);
}

TEST_F(EntityUpdateTest, DeathEffectsFollowTheOptions) {
    run.settings.explosions = 0;
    Entity* t = Make(T_TANK, 500, 500, 2);
    t->hit_points = 0;
    UpdateEntities();
    EXPECT_EQ(Count(R0EXPLOSION0), 0);
    run.settings.explosions = 1;
    view.fps = 10; // too slow for effects
    t = Make(T_TANK, 500, 500, 3);
    t->hit_points = 0;
    UpdateEntities();
    EXPECT_EQ(Count(R0EXPLOSION0), 0);
}

TEST_F(EntityUpdateTest, SmokeOnlyBelowHalfEveryEleventhCall) {
    Entity* t = Make(T_TANK, 500, 500, 2);
    t->hit_points = t->max_hit_points / 2;
    for (int k = 0; k < 30; ++k) EmitSmoke(t);
    EXPECT_EQ(Count(R0SMOKE1), 0);
    t->hit_points -= 1;
    t->smoke_timer = 0;
    for (int k = 0; k < 22; ++k) EmitSmoke(t);
    EXPECT_EQ(Count(R0SMOKE1), 2);
}

TEST_F(EntityUpdateTest, EffectsRunOutAndVanish) {
    Entity* fx = Make(R0EXPLOSION0, 500, 500, 0);
    UpdatePasses(5);
    EXPECT_TRUE(Alive(fx));
    UpdatePasses(1);
    EXPECT_FALSE(Alive(fx));
}

// Particles: one per drawn frame, emitting nothing themselves, living at most PARTICLE_FRAMES_MAX frames, and
// none of a type that never runs down; a type that is its own particle so adds one entity a frame, not twice
// as many.
TEST_F(EntityUpdateTest, ParticlesNeitherMultiplyNorPileUp) {
    auto count = [](int type) {
        int n = 0;
        for (const Entity* e = mission.entity_list; e; e = e->next) n += e->type == type;
        return n;
    };
    EntityType& smoke = *TypeAt(R0SMOKE1);
    view.draw_frame = 1;
    // 1. A type that is its own particle.
    smoke.isanim = 1;
    smoke.particle = R0SMOKE1;
    smoke.resource = 1000000;
    Entity* source = Make(R0SMOKE1, 500, 500, 0);
    source->particle = R0SMOKE1;
    UpdatePasses(10);
    EXPECT_EQ(count(R0SMOKE1), 11); // the source and one particle a frame
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e != source && e->type == R0SMOKE1) {
            EXPECT_EQ(e->particle, -1);
            EXPECT_LE(e->hit_points, PARTICLE_FRAMES_MAX);
        }
    // 2. Emitted particles end within their cap.
    source->hit_points = 1000000;
    UpdatePasses(PARTICLE_FRAMES_MAX + 20);
    EXPECT_GE(count(R0SMOKE1), PARTICLE_FRAMES_MAX - 1);
    EXPECT_LE(count(R0SMOKE1), PARTICLE_FRAMES_MAX + 2);
    // 3. A particle type that never runs down is not emitted.
    Entity* tank = Make(T_TANK, 300, 300, 1);
    tank->particle = T_TANK;
    const int tanks = count(T_TANK);
    UpdatePasses(5);
    EXPECT_EQ(count(T_TANK), tanks);
    smoke.particle = -1;
}

TEST_F(EntityUpdateTest, ClampKeepsMoversInsideTheWorld) {
    Entity* t = Make(T_TANK, 500, 500, 2);
    t->x = 5;
    t->y = 1015;
    t->waypoint_x = t->waypoint_y = 0;
    ClampToWorld(t);
    EXPECT_EQ(t->x, 15);
    EXPECT_EQ(t->y, 1005);
    EXPECT_EQ(t->waypoint_x, 15);
    EXPECT_EQ(t->waypoint_y, -15);
    Entity* f = Make(T_FLYER, 500, 500, 3);
    f->y = 50;
    ClampToWorld(f);
    EXPECT_EQ(f->y, 80);
}

} // namespace
