// The enemy AI's tick: hiring gatherers, building the force at its factories, waves and targets, and
// rebuilding lost buildings, paid when the builder leaves and again at the site, never below zero.
#include <gtest/gtest.h>

#include "game/world/rules/enemy_ai_tick.h"
#include "game/world/tests/world_fixture.h"

namespace {

class EnemyAiTickTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The tick's timers as a mission starts them (the rest of the world is the fixture's).
        mission.build_counter = BUILD_COUNTER_START;
        mission.attack_counter = mission.wave_counter = 0;
        mission.next_unit_type = -1;
        harvesters_ = {T_HARVESTER, nullptr};
        tanks_ = {T_TANK, nullptr};
        types_[T_REFINERY].buildlist = &harvesters_;
        types_[T_FACTORY].buildlist = &tanks_;
        types_[T_HARVESTER].price = 100;
        types_[T_TANK].price = 50;
        types_[T_FACTORY].price = 300;
        mission.enemy_ai.gatherer_type = T_HARVESTER;
        mission.enemy_ai.command_type = T_REFINERY;
        for (int& t : mission.enemy_ai.unit_types) t = T_TANK;
    }
    int Queued(const Entity* e) const {
        int n = 0;
        for (const ProductionSlot& s : e->production->slots) n += s.type != -1;
        return n;
    }
    BuildListNode harvesters_, tanks_;
};

TEST_F(EnemyAiTickTest, HiresGatherersUpToTheWantedNumber) {
    Entity* command = Make(T_REFINERY, 800, 800, 40000);
    mission.enemy_ai.wanted_gatherers = 3;
    mission.enemy_account.amount = 1000;
    EnqueueProduction(command->production, T_HARVESTER, 0);
    ManageGatherers();
    EXPECT_EQ(mission.enemy_ai.gatherer_count, 1);
    EXPECT_EQ(Queued(command), 2);
    ManageGatherers();
    ManageGatherers();
    EXPECT_EQ(Queued(command), 3);
    EXPECT_EQ(mission.enemy_account.amount, 800);
}

TEST_F(EnemyAiTickTest, OnlyAGatheringTypeIsHired) {
    Entity* command = Make(T_REFINERY, 800, 800, 40000);
    mission.enemy_ai.wanted_gatherers = 3;
    mission.enemy_ai.gatherer_type = T_TANK;
    mission.enemy_account.amount = 1000;
    ManageGatherers();
    EXPECT_EQ(Queued(command), 0);
    EXPECT_EQ(mission.enemy_account.amount, 1000);
}

TEST_F(EnemyAiTickTest, AFullFactoryTakesNothingAndNothingIsPaid) {
    Entity* factory = Make(T_FACTORY, 800, 800, 40000);
    for (int k = 0; k < PRODUCTION_SLOTS; ++k) EnqueueProduction(factory->production, T_TANK, 1);
    mission.enemy_account.amount = 500;
    ProductionCycle();
    EXPECT_EQ(mission.enemy_account.amount, 500);
    EXPECT_EQ(mission.next_unit_type, T_TANK); // tried again next cycle
    DequeueProduction(factory->production, 0);
    ProductionCycle();
    EXPECT_EQ(mission.enemy_account.amount, 450);
    EXPECT_EQ(mission.next_unit_type, -1);
    EXPECT_EQ(factory->production->slots[5].param, ATTACK_MODE_DEFENDING);
}

TEST_F(EnemyAiTickTest, ACompleteForceBecomesAWaveAtAPlayerBuilding) {
    Make(T_FACTORY, 300, 300, 1);
    mission.enemy_ai.attack_force_size = 2;
    for (int k = 0; k < 2; ++k)
        Make(T_TANK, 800 + 30 * k, 800, 40000 + k)->attack_mode = ATTACK_MODE_DEFENDING;
    ProductionCycle();
    EXPECT_EQ(mission.enemy_ai.attack_force_size, 4);
    EXPECT_EQ(mission.enemy_ai.target_x, 300);
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->type == T_TANK) {
            EXPECT_EQ(e->attack_mode, ATTACK_MODE_ATTACKING);
        }
}

TEST_F(EnemyAiTickTest, NoTargetNoWave) {
    Entity* t = Make(T_TANK, 800, 800, 40000);
    t->attack_mode = ATTACK_MODE_ATTACKING;
    PickTarget(); // no player building
    EXPECT_EQ(mission.enemy_ai.target_x, -1);
    for (int k = 0; k < 1100; ++k) TickEnemyAi();
    EXPECT_EQ(t->dest_x, 800);
}

TEST_F(EnemyAiTickTest, RebuildWaitsFourCyclesAndPaysWhenTheBuilderLeavesAndAgainAtTheSite) {
    Make(T_REFINERY, 800, 800, 40000);
    AddRebuildEntry(T_FACTORY, 600, 600);
    mission.enemy_account.amount = 250;
    for (int k = 0; k < 5; ++k) RebuildStructures();
    EXPECT_EQ(Count(T_HARVESTER), 0); // it cannot pay yet
    mission.enemy_account.amount = 700;
    RebuildStructures();
    ASSERT_EQ(Count(T_HARVESTER), 1);
    EXPECT_EQ(mission.enemy_account.amount, 400);
    RebuildStructures(); // a builder is on its way: no second one
    EXPECT_EQ(Count(T_HARVESTER), 1);
    EXPECT_EQ(mission.enemy_account.amount, 400);
    // The builder walks there, places the site and pays again.
    for (int k = 0; k < 400 && Count(R0MUTATING) == 0; ++k) UpdateEntities();
    EXPECT_EQ(Count(R0MUTATING), 1);
    EXPECT_EQ(mission.enemy_account.amount, 100);
}

// The builder is a gatherer type, but one bound to build is not sent to mine: it builds where the lost
// building stood, not beside the field it would have been sent to.
TEST_F(EnemyAiTickTest, ARebuildingBuilderIsNotSentToMine) {
    Make(T_REFINERY, 800, 800, 40000);
    Make(R0MINERAL, 880, 880, 0);
    AddRebuildEntry(T_FACTORY, 600, 600);
    mission.enemy_account.amount = 1000;
    mission.enemy_ai.rebuild_list->attempts = 4;
    RebuildStructures();
    ASSERT_EQ(Count(T_HARVESTER), 1);
    for (int k = 0; k < 400 && Count(R0MUTATING) == 0; ++k) {
        ManageGatherers();
        UpdateEntities();
    }
    ASSERT_EQ(Count(R0MUTATING), 1);
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->type == R0MUTATING) {
            EXPECT_EQ(e->x, 600);
            EXPECT_EQ(e->y, 600);
        }
}

TEST_F(EnemyAiTickTest, ABuilderWithoutAPathIsDiscarded) {
    Make(T_REFINERY, 800, 800, 40000);
    // The spot is walled in by blocked terrain.
    for (int y = 30; y <= 40; ++y)
        for (int x = 30; x <= 40; ++x)
            if (y == 30 || y == 40 || x == 30 || x == 40) terrain.occupancy_grid[y][x] = CELL_BLOCKED;
    AddRebuildEntry(T_FACTORY, 35 * 16, 35 * 16);
    mission.enemy_account.amount = 1000;
    mission.enemy_ai.rebuild_list->attempts = 4;
    RebuildStructures();
    for (const Entity* e = mission.entity_list; e; e = e->next)
        if (e->type == T_HARVESTER) {
            EXPECT_LE(e->hit_points, 0);
        }
    EXPECT_EQ(mission.enemy_account.amount, 1000);
}

TEST_F(EnemyAiTickTest, PlayerStrengthCountsFightersAndDefences) {
    Make(T_TURRET, 100, 100, 1);
    Make(T_TANK, 200, 100, 2);
    Make(T_HARVESTER, 300, 100, 3);
    Make(T_TANK, 400, 100, 40000);
    EXPECT_EQ(PlayerStrength(), 4);
}

} // namespace
